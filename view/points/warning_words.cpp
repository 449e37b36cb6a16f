/*
 * Turns the engine's warnings into one-line Chinese text. Each kind picks a template and fills it
 * from the warning's fields: text holds input bytes decoded for the pane, detail holds a second
 * string, and a and b hold numbers. Lengths are formatted with four decimals and counts with none.
 * The data's units come from the engine's unit enum, and coordinate-system units come from PROJ's
 * names.
 */
#include "view/points/warning_words.h"

#include "platform/mbcs/pane_codec.h"
#include "survey/number.h"
#include "survey/point.h"

namespace tevra::points {
namespace {

using survey::WarningKind;

QString Length(double value) { return QString::fromStdString(survey::FormatFixed(value, 4)); }
QString Count(double value) { return QString::fromStdString(survey::FormatFixed(value, 0)); }

// A unit as PROJ names it ("metre"), in Chinese where it is a common one.
QString CrsUnitWords(const std::string& proj) {
  if (proj == "metre") return QStringLiteral("米");
  if (proj == "foot") return QStringLiteral("英尺");
  if (proj == "US survey foot") return QStringLiteral("美国测量英尺");
  // Any unit name PROJ gives beyond these three is shown untranslated.
  return QString::fromStdString(proj);
}

// The data's unit travels in a warning's double field, so it is cast back through int to the enum.
// Unknown gives empty words, which become 未知单位.
QString DataUnitWords(double unit) {
  const QString words = UnitWords(static_cast<survey::LinearUnit>(static_cast<int>(unit)));
  return words.isEmpty() ? QStringLiteral("未知单位") : words;
}

}  // namespace

QString WarningWords(const survey::Warning& w) {
  // Decoded once up front; the kinds that quote no input ignore it.
  const QString text = mbcs::BytesToPane(w.text);
  switch (w.kind) {
    case WarningKind::DamagedRecord:
      // An empty text drops the parentheses rather than showing an empty pair.
      return text.isEmpty() ? QStringLiteral("记录损坏，已跳过")
                            : QStringLiteral("记录损坏，已跳过（%1）").arg(text);
    case WarningKind::NotDmsAngle:
      return QStringLiteral("不是度分秒角度：“%1”；记录已跳过").arg(text);
    case WarningKind::UnknownUnit:
      return QStringLiteral("未知单位“%1”；记录已跳过").arg(text);
    case WarningKind::MixedUnits:
      return QStringLiteral("同一计算中米和英尺混用；未生成点");
    case WarningKind::StationUnknown:
      return QStringLiteral("测站“%1”没有坐标；置于原点").arg(text);
    case WarningKind::NoStation:
      return QStringLiteral("测站之前的观测；从原点计算");
    case WarningKind::StationNotOriented:
      return QStringLiteral("测站“%1”未定向；水平度盘读数当作方位角").arg(text);
    case WarningKind::InstrumentMismatch:
      // a is the plane difference and b the height difference, both as lengths.
      return QStringLiteral("重算的观测与仪器坐标相差：平面 %1，高程 %2")
          .arg(Length(w.a), Length(w.b));
    case WarningKind::HorizontalDistanceOff:
      return QStringLiteral("由斜距和天顶距算得的平距与记录的平距相差 %1").arg(Length(w.a));
    case WarningKind::ScaleFactor:
      // Shown with eight decimals, more than the four a length gets.
      return QStringLiteral("声明了比例因子 %1；未应用")
          .arg(QString::fromStdString(survey::FormatFixed(w.a, 8)));
    case WarningKind::ChecksumMismatch:
      return QStringLiteral("数据块 %1 校验和不符；其数据仍被使用").arg(Count(w.a));
    case WarningKind::BlockCounterGap:
      // a is the block number expected and b the one received.
      return QStringLiteral("应为数据块 %1，收到数据块 %2").arg(Count(w.a), Count(w.b));
    case WarningKind::ColumnsMaySwapped:
      return QStringLiteral("E 像北坐标、N 像东坐标；两列可能颠倒");
    case WarningKind::UnsupportedRecord:
      return QStringLiteral("不支持的记录，已跳过：%1").arg(text);
    case WarningKind::UnsupportedSetting:
      return QStringLiteral("不支持的设置：%1").arg(text);
    case WarningKind::DefaultSettings:
      return QStringLiteral("按默认设置：%1").arg(text);
    case WarningKind::UnverifiedLayout:
      return QStringLiteral("按推测的格式读取：%1").arg(text);
    case WarningKind::NotGbk:
      return QStringLiteral("没有 GBK 编码的字符写作“?”");
    case WarningKind::SwappedAxes:
      return QStringLiteral("坐标按先东后北读取");
    case WarningKind::VerticalKindUnknown:
      return QStringLiteral("未知的竖直角类型“%1”；按天顶距处理").arg(text);
    case WarningKind::NewSetupSuspected:
      return QStringLiteral("仪器高改变但没有新测站：是否重新设站？");
    case WarningKind::ReductionOutOfRange:
      return QStringLiteral("观测算得的坐标不是有限值或超过 10^10；未生成点");
    case WarningKind::NameReplaced:
      return QStringLiteral("点名“%1”既不是 UTF-8 也不是 GBK；无法表示的字节写作 U+FFFD").arg(text);
    case WarningKind::CodeReplaced:
      return QStringLiteral("编码“%1”既不是 UTF-8 也不是 GBK；无法表示的字节写作 U+FFFD").arg(text);
    case WarningKind::CodeAsLayer:
      // text is the code and detail the layer name, both decoded from input bytes.
      return QStringLiteral("编码“%1”写作图层“%2”").arg(text, mbcs::BytesToPane(w.detail));
    case WarningKind::CodesShareLayer: {
      // Either side of the pair may be the empty code, which is worded as points with no code.
      const auto code = [](const QString& c) {
        return c.isEmpty() ? QStringLiteral("无编码的点") : QStringLiteral("编码“%1”").arg(c);
      };
      return QStringLiteral("%1与%2落在同一图层")
          .arg(code(text), code(mbcs::BytesToPane(w.detail)));
    }
    case WarningKind::CrsUnitRefused:
      // Here text is PROJ's unit name and detail the coordinate system's name, not input bytes, so
      // both are read as UTF-8 rather than through the pane codec; a carries the data's unit.
      return QStringLiteral("数据单位是%1，坐标系 %2 的单位是%3：单位不符，不计算经纬度")
          .arg(DataUnitWords(w.a), QString::fromStdString(w.detail), CrsUnitWords(w.text));
    case WarningKind::CrsUnitTaken:
      return QStringLiteral("数据没有声明单位：按坐标系 %1 的单位（%2）处理")
          .arg(QString::fromStdString(w.detail), CrsUnitWords(w.text));
    case WarningKind::CrsNoWay:
      return QStringLiteral("PROJ 无法从坐标系 %1 转换到 WGS 84：%2")
          .arg(QString::fromStdString(w.detail), QString::fromStdString(w.text));
    case WarningKind::CrsZoneNumber:
      // A positive b is the zone number the E coordinate should start with. Zero or less means the
      // system's E holds no zone, so the complaint is that E reached 1,000,000.
      return w.b > 0
                 ? QStringLiteral("点“%1”的 E 坐标 %2 不以坐标系的带号 %3 开头；无经纬度")
                       .arg(text, Length(w.a), Count(w.b))
                 : QStringLiteral(
                       "点“%1”的 E 坐标 %2 不小于 1,000,000，但坐标系的 E 坐标不含带号；无经纬度")
                       .arg(text, Length(w.a));
    case WarningKind::CrsNotTransformed:
      return QStringLiteral("点“%1”无法由 PROJ 转换到 WGS 84；无经纬度").arg(text);
    case WarningKind::CrsOutsideArea:
      return QStringLiteral("点“%1”在坐标系的使用范围之外").arg(text);
    case WarningKind::CrsBallpark:
      return QStringLiteral("PROJ 只有从坐标系 %1 到 WGS 84 的近似转换：经纬度可能偏差数十米或更多")
          .arg(QString::fromStdString(w.detail));
  }
  // Reached only by a kind value no case matches; its number is shown so the row is never blank.
  return QStringLiteral("警告 %1").arg(static_cast<int>(w.kind));
}

QString UnitWords(survey::LinearUnit unit) {
  switch (unit) {
    case survey::LinearUnit::Metre:
      return QStringLiteral("米");
    case survey::LinearUnit::Foot:
      return QStringLiteral("英尺");
    case survey::LinearUnit::UsFoot:
      return QStringLiteral("美国测量英尺");
    // Unknown leaves the switch and returns the empty string, which callers read as an undeclared
    // unit.
    case survey::LinearUnit::Unknown:
      break;
  }
  return {};
}

QString Utf16Words() { return QStringLiteral("UTF-16 文本无法读取：请另存为 UTF-8 或 GBK"); }

}  // namespace tevra::points
