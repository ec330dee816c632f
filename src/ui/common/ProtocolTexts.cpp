#include "ui/common/ProtocolTexts.h"

#include <QCoreApplication>

namespace {

// The texts of protocol/CommandSet.cpp, protocol/AlarmLamps.h and
// transaction/TrendPoint.h, listed once more so that lupdate, which reads
// only marked texts, puts them into the translation. A table entry missing
// here shows in Chinese in the English windows, which the English window
// test reports.
[[maybe_unused]] const char* const kMarked[] = {
    // The command list.
    QT_TRANSLATE_NOOP("ProtocolTexts", "42  获取模拟量数据（定点数）"),
    QT_TRANSLATE_NOOP("ProtocolTexts", "43  获取开关机状态"),
    QT_TRANSLATE_NOOP("ProtocolTexts", "45  遥控开关机"),
    QT_TRANSLATE_NOOP("ProtocolTexts", "47  获取系统参数（定点数）"),
    QT_TRANSLATE_NOOP("ProtocolTexts", "49  设定系统参数（定点数）"),
    QT_TRANSLATE_NOOP("ProtocolTexts", "4d  获取监测模块时间"),
    QT_TRANSLATE_NOOP("ProtocolTexts", "4e  设定监测模块时间"),
    QT_TRANSLATE_NOOP("ProtocolTexts", "4f  获取通讯协议版本"),
    QT_TRANSLATE_NOOP("ProtocolTexts", "50  获取设备地址"),
    QT_TRANSLATE_NOOP("ProtocolTexts", "51  获取厂家信息"),
    QT_TRANSLATE_NOOP("ProtocolTexts", "82  获取机组状态"),
    QT_TRANSLATE_NOOP("ProtocolTexts", "83  获取机组当前状态"),
    // The alarms.
    QT_TRANSLATE_NOOP("ProtocolTexts", "高压"), QT_TRANSLATE_NOOP("ProtocolTexts", "低压"),
    QT_TRANSLATE_NOOP("ProtocolTexts", "高温"), QT_TRANSLATE_NOOP("ProtocolTexts", "低温"),
    QT_TRANSLATE_NOOP("ProtocolTexts", "高湿"), QT_TRANSLATE_NOOP("ProtocolTexts", "低湿"),
    QT_TRANSLATE_NOOP("ProtocolTexts", "电源故障"), QT_TRANSLATE_NOOP("ProtocolTexts", "短周期"),
    QT_TRANSLATE_NOOP("ProtocolTexts", "自定义1"), QT_TRANSLATE_NOOP("ProtocolTexts", "自定义2"),
    QT_TRANSLATE_NOOP("ProtocolTexts", "主风机维护"), QT_TRANSLATE_NOOP("ProtocolTexts", "加湿器维护"),
    QT_TRANSLATE_NOOP("ProtocolTexts", "过滤网维护"), QT_TRANSLATE_NOOP("ProtocolTexts", "通讯故障"),
    QT_TRANSLATE_NOOP("ProtocolTexts", "盘管冻结"), QT_TRANSLATE_NOOP("ProtocolTexts", "加湿器故障"),
    QT_TRANSLATE_NOOP("ProtocolTexts", "传感器板丢失"), QT_TRANSLATE_NOOP("ProtocolTexts", "排气温度"),
    QT_TRANSLATE_NOOP("ProtocolTexts", "电源丢失"), QT_TRANSLATE_NOOP("ProtocolTexts", "电源过欠压"),
    QT_TRANSLATE_NOOP("ProtocolTexts", "电源缺相"), QT_TRANSLATE_NOOP("ProtocolTexts", "电源频偏"),
    QT_TRANSLATE_NOOP("ProtocolTexts", "地板溢水"), QT_TRANSLATE_NOOP("ProtocolTexts", "节能卡故障"),
    // The trend legend.
    QT_TRANSLATE_NOOP("ProtocolTexts", "室内温度"), QT_TRANSLATE_NOOP("ProtocolTexts", "室外温度"),
    QT_TRANSLATE_NOOP("ProtocolTexts", "温度设定点"), QT_TRANSLATE_NOOP("ProtocolTexts", "室内湿度"),
    QT_TRANSLATE_NOOP("ProtocolTexts", "湿度设定点")};

}  // namespace

namespace zelvan {

QString ProtocolTexts::Translate(const char* utf8) {
  return QCoreApplication::translate("ProtocolTexts", utf8);
}

}  // namespace zelvan
