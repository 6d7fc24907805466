/*
 * Reads one line as a stream of JSON events and fills a UnitRecord from the few top-level fields a
 * report uses. RecordEvents notes the last value of each known key while the parser runs;
 * ReadRecordLine then checks the collected values in turn and returns the first reason to refuse
 * the line. Texts of the wrong type read as empty, while numbers out of range refuse the record.
 */
#include "report/record_line.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

namespace tvu::report {
namespace {

// What one unit's record may count: the program counts blocks and resends in an int.
constexpr std::int64_t kMostCounted = std::numeric_limits<std::int32_t>::max();
// A unit's run takes minutes, an hour at the most; a record that says more than a year is wrong.
constexpr double kLongestRunSeconds = 366.0 * 86400;

// The order must match kNames in FieldOf, which casts the index found there to a Field. kNoField
// equals kFieldCount, one past the end of the fields array, so it must never be used as an index.
enum Field { kResult, kStarted, kHost, kPort, kInput, kInputSha256, kUnitSerial, kMessage, kVerified, kBlocks,
             kResends, kSeconds, kFieldCount, kNoField = kFieldCount };

Field FieldOf(std::string_view key) {
  static constexpr std::string_view kNames[kFieldCount] = {"result", "started", "host", "port", "input",
                                                            "input_sha256", "unit_serial", "message", "verified",
                                                            "blocks", "resends", "seconds"};
  for (int i = 0; i < kFieldCount; ++i) {
    if (kNames[i] == key) return static_cast<Field>(i);
  }
  return kNoField;
}

// A field's last value as the line gives it.
struct Value {
  // The kind tells which member holds the value: text for kText, u for kUnsigned, i for kInteger,
  // d for kFloat. The other kinds carry nothing more.
  enum Kind { kAbsent, kText, kTrue, kFalse, kUnsigned, kInteger, kFloat, kOther } kind = kAbsent;
  std::string text;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double d = 0;
  bool number() const { return kind == kUnsigned || kind == kInteger || kind == kFloat; }
  double as_double() const {
    return kind == kUnsigned ? static_cast<double>(u) : kind == kInteger ? static_cast<double>(i) : d;
  }
};

// Takes the top-level fields of the record; every other value only moves the depth.
class RecordEvents {
 public:
  using json = nlohmann::json;
  Value fields[kFieldCount];
  bool object = false;  // the line is one JSON object

  bool null() { return Scalar(Value::kOther); }
  bool boolean(bool v) { return Scalar(v ? Value::kTrue : Value::kFalse); }
  bool number_integer(json::number_integer_t v) {
    // The value is stored before Scalar is called, because Scalar clears field_ and Taking() would
    // then be false.
    if (Taking()) Take().i = v;
    return Scalar(Value::kInteger);
  }
  bool number_unsigned(json::number_unsigned_t v) {
    if (Taking()) Take().u = v;
    return Scalar(Value::kUnsigned);
  }
  bool number_float(json::number_float_t v, const json::string_t&) {
    if (Taking()) Take().d = v;
    return Scalar(Value::kFloat);
  }
  bool string(json::string_t& v) {
    if (Taking()) Take().text.swap(v);
    return Scalar(Value::kText);
  }
  bool binary(json::binary_t&) { return Scalar(Value::kOther); }
  bool start_object(std::size_t) {
    // Only the line's very first event can set this. A line such as [{"result":"success"}] starts
    // with an array, so object stays false and none of its keys are taken.
    if (depth_ == 0 && !started_) object = true;
    return Open();
  }
  bool start_array(std::size_t) { return Open(); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool key(json::string_t& k) {
    if (depth_ == 1 && object) {
      field_ = FieldOf(k);
      // A repeated key starts afresh, so nothing of its earlier value is left: "result":"timeout"
      // followed by "result":null ends as no text.
      if (field_ != kNoField) fields[field_] = Value{};
    }
    return true;
  }
  // Returning false makes sax_parse return false, which ReadRecordLine reports as "not JSON".
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  bool Taking() const { return depth_ == 1 && object && field_ != kNoField; }
  Value& Take() { return fields[field_]; }
  bool Scalar(Value::Kind kind) {
    started_ = true;
    if (Taking()) fields[field_].kind = kind;
    field_ = kNoField;
    return true;
  }
  bool Open() {
    started_ = true;
    // A nested object or array marks its field as kOther. This has to come before the depth goes
    // up, since Taking() holds only at depth 1.
    if (Taking()) fields[field_].kind = Value::kOther;
    field_ = kNoField;
    ++depth_;
    return true;
  }
  bool Close() {
    --depth_;
    return true;
  }
  int depth_ = 0;
  bool started_ = false;
  Field field_ = kNoField;
};

// Moves the text out, so a field can be read only once; a number, null or missing value gives an
// empty string.
std::string Text(Value& v) { return v.kind == Value::kText ? std::move(v.text) : std::string(); }

// A whole number from 0 to `most`, or 0 when the record has none; false when the number is
// outside that range or has a fraction.
bool Count(const Value& v, std::int64_t most, std::int64_t& value) {
  value = 0;
  switch (v.kind) {
    case Value::kUnsigned:
      // Compared as unsigned before the cast, so that a value above the signed range cannot turn
      // negative and slip through.
      if (v.u > static_cast<std::uint64_t>(most)) return false;
      value = static_cast<std::int64_t>(v.u);
      return true;
    case Value::kInteger:
      if (v.i < 0 || v.i > most) return false;
      value = v.i;
      return true;
    case Value::kFloat:
      // A float is accepted when it is whole: 12.0 counts as 12, 12.5 is refused. The range is
      // tested before the cast, which is undefined for a value that does not fit.
      if (!(v.d >= 0 && v.d <= static_cast<double>(most)) || v.d != std::floor(v.d)) return false;
      value = static_cast<std::int64_t>(v.d);
      return true;
    default:
      return true;
  }
}

// A duration from 0 to `most` seconds, or 0 when the record has none.
bool Seconds(const Value& v, double most, double& value) {
  value = 0;
  if (!v.number()) return true;
  const double d = v.as_double();
  // Written as a negated range, so that a NaN would be refused too.
  if (!(d >= 0 && d <= most)) return false;
  value = d;
  return true;
}

}  // namespace

std::string ReadRecordLine(std::string_view line, UnitRecord& r) {
  RecordEvents e;
  if (!nlohmann::json::sax_parse(line.begin(), line.end(), &e)) return "not JSON";
  if (!e.object) return "not a JSON object";
  Value* f = e.fields;
  // From here on r is overwritten field by field, so after a refusal it holds a mix of this line
  // and the one before. The caller may use it only when the returned reason is empty.
  r.result = Text(f[kResult]);
  r.started = Text(f[kStarted]);
  if (r.result.empty()) return "no result";
  const std::optional<TimeText> t = ParseTime(r.started);
  // A bare date is refused as well, because the summary orders units by their moment of start.
  if (!t || t->date_only) return "no start time";
  r.started_utc = t->utc;
  r.offset_minutes = t->offset_minutes;
  r.host = Text(f[kHost]);
  r.port = Text(f[kPort]);
  // Records without a port still need a name to be grouped under, one per host.
  if (r.port.empty()) r.port = "?";
  r.input = Text(f[kInput]);
  r.input_sha256 = Text(f[kInputSha256]);
  r.unit_serial = Text(f[kUnitSerial]);
  r.message = Text(f[kMessage]);
  r.verified = f[kVerified].kind == Value::kTrue;
  std::int64_t count = 0;
  if (!Count(f[kBlocks], kMostCounted, count)) return "blocks is no count from 0 to " + std::to_string(kMostCounted);
  r.blocks = static_cast<int>(count);
  if (!Count(f[kResends], kMostCounted, count)) return "resends is no count from 0 to " + std::to_string(kMostCounted);
  r.resends = static_cast<int>(count);
  if (!Seconds(f[kSeconds], kLongestRunSeconds, r.seconds)) {
    return "seconds is no time from 0 to " + std::to_string(static_cast<long>(kLongestRunSeconds)) + " s";
  }
  return {};
}

}  // namespace tvu::report
