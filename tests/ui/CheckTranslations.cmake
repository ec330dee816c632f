# Fails when a text marked for translation in the windows has no English:
# lupdate reads the sources into a copy of the catalogue, where a text it
# adds (new, or changed since) is unfinished, and an empty translation
# would show the Chinese text.
# cmake -DLUPDATE=... -DSOURCE=<tree> -DTS=<catalogue> -DWORK=<dir> -P CheckTranslations.cmake
file(MAKE_DIRECTORY ${WORK})
set(copy ${WORK}/zelvan_en.ts)
configure_file(${TS} ${copy} COPYONLY)
execute_process(
  COMMAND ${LUPDATE} -silent -I ${SOURCE}/src -locations none -no-obsolete
          -source-language zh_CN -target-language en_US
          ${SOURCE}/src/ui ${SOURCE}/src/app -ts ${copy}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "lupdate failed (${result})")
endif()
file(READ ${copy} catalogue)
string(REGEX MATCHALL "<source>[^<]*</source>[^<]*(<comment>[^<]*</comment>[^<]*)?<translation (type=\"unfinished\")[^>]*>|<source>[^<]*</source>[^<]*<translation>[ \t\r\n]*</translation>|<source>[^<]*</source>[^<]*<translation/>"
       missing "${catalogue}")
if(missing)
  string(REGEX REPLACE "<translation[^>]*>|</translation>|</source>[^<]*" "" missing "${missing}")
  string(REPLACE "<source>" "\n  " missing "${missing}")
  message(FATAL_ERROR "Texts without English in ${TS} (run lupdate and translate them):${missing}")
endif()
message(STATUS "Every window text has its English")
