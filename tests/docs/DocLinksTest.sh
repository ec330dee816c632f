#!/usr/bin/env bash
# Every relative link of the documents a newcomer reads leads to a file that
# exists and, when it names a heading (#anchor), to a heading of that name
# as GitHub makes anchors: lower case, ASCII punctuation but - and _ left
# out, spaces as hyphens. Links in code (fenced, indented or `quoted`) and
# to other sites are not links of ours.
# Usage: DocLinksTest.sh SOURCE_DIR
set -uo pipefail
export LC_ALL=C
cd "$1" || exit 2

# The anchors of FILE's headings, one a line.
anchors() {
  awk '/^```/ { code = !code; next } !code && /^#+ / { sub(/^#+ +/, ""); print }' "$1" |
    tr 'A-Z' 'a-z' | sed -e 's/[][!"#$%&'\''()*+,./:;<=>?@\\^`{|}~]//g' -e 's/ /-/g'
}

# FILE's links, one a line, outside code.
links() {
  awk '/^```/ { code = !code; next } !code && !/^    / { gsub(/`[^`]*`/, ""); print }' "$1" |
    grep -o '](<*[^)>]*>*)' | sed -e 's/^](<*//' -e 's/>*)$//' -e 's/ .*//'
}

failures=0
for doc in README.md CONTRIBUTING.md docs/*.md docs/*/*.md; do
  [ -f "$doc" ] || { [ "$doc" = CONTRIBUTING.md ] && { echo "CONTRIBUTING.md is missing"; failures=$((failures + 1)); }; continue; }
  dir=$(dirname "$doc")
  while IFS= read -r link; do
    case "$link" in '' | http://* | https://* | mailto:*) continue ;; esac
    path=${link%%#*}
    anchor=
    [[ "$link" == *#* ]] && anchor=${link#*#}
    target=$doc
    [ -n "$path" ] && target=$dir/$path
    if [ ! -e "$target" ]; then
      echo "$doc: the link ($link) leads to $target, which does not exist"
      failures=$((failures + 1))
    elif [ -n "$anchor" ] && ! anchors "$target" | grep -qxF -- "$anchor"; then
      echo "$doc: the link ($link) names #$anchor, which is no heading of $target"
      failures=$((failures + 1))
    fi
  done < <(links "$doc")
done
[ "$failures" -eq 0 ] && echo "every relative link resolves"
[ "$failures" -eq 0 ]
