// Port names in counting order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/natural_order.h"

namespace tvu {
namespace {

TEST(NaturalOrder, SortsNumbersByValue) {
  std::vector<std::string> names = {"COM12", "COM5", "com3", "COM100", "/dev/ttyUSB10", "/dev/ttyUSB2", "COM1", "sim1"};
  std::sort(names.begin(), names.end(), NaturalLess);
  // com3 lands between COM1 and COM5, so the number decides before letter case does; plain
  // character order would put COM100 and COM12 ahead of COM5.
  EXPECT_EQ(names, (std::vector<std::string>{"/dev/ttyUSB2", "/dev/ttyUSB10", "COM1", "com3", "COM5", "COM12", "COM100",
                                             "sim1"}));
}

struct Pair {
  const char* a;
  const char* b;
  // Holds for this order of the two names only; the reverse needs its own row, as COM9 and COM10
  // have.
  bool less;
};

// COM05 and COM5 have the same value, yet the extra zero puts COM05 first, while equal names are
// not less, as std::sort requires. The last pair is too large for 64 bits.
TEST(NaturalOrder, ComparesPairs) {
  for (const Pair& p : {Pair{"COM9", "COM10", true}, Pair{"COM10", "COM9", false}, Pair{"COM05", "COM5", true},
                        Pair{"COM5", "COM05", false}, Pair{"COM5", "COM5", false}, Pair{"COM", "COM1", true},
                        Pair{"COM1a", "COM1b", true}, Pair{"COM2", "COM10x", true}, Pair{"a", "B", true},
                        Pair{"99999999999999999999", "100000000000000000000", true}}) {
    EXPECT_EQ(NaturalLess(p.a, p.b), p.less) << p.a << " < " << p.b;
  }
}

}  // namespace
}  // namespace tvu
