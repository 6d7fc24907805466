// The JSON text every output of the program shares: bytes that are not UTF-8 are replaced, never
// refused (a refusal would abort a run, or a whole station, over one garbled answer).
#include <gtest/gtest.h>

#include <string>

#include "record/json_text.h"

namespace tvu {
namespace {

TEST(JsonText, BytesThatAreNotUtf8AreReplacedAndTheRestKept) {
  struct Case {
    std::string text, shown;
  } cases[] = {
      {"1.0\xff", "1.0\xEF\xBF\xBD"},             // a unit's version answer with a line fault
      {"/tmp/odd\xff.h86", "/tmp/odd\xEF\xBF\xBD.h86"},  // a file name from another system
      {"\xc3", "\xEF\xBF\xBD"},                   // a sequence cut short at the end
      {"Jos\xc3\xa9", "Jos\xc3\xa9"},             // valid UTF-8 stays as it is
  };
  for (const Case& c : cases) {
    const std::string text = JsonText(nlohmann::ordered_json{{"unit_version", c.text}, {"blocks", 2}});
    EXPECT_EQ(text, "{\"unit_version\":\"" + c.shown + "\",\"blocks\":2}") << c.text;
    EXPECT_EQ(nlohmann::ordered_json::parse(text)["unit_version"], c.shown);
  }
}

TEST(JsonText, IsOneLineWhateverTheTextHolds) {
  const std::string text = JsonText(nlohmann::ordered_json{{"message", "two\nlines\r\x01"}});
  EXPECT_EQ(text, "{\"message\":\"two\\nlines\\r\\u0001\"}");
}

}  // namespace
}  // namespace tvu
