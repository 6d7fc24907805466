// Runs the desktop window's tests: `gui_tests <Class> [QTest options]`, or every class.
#include <QApplication>
#include <QTest>
#include <iostream>
#include <vector>

#include "tests/qt/test_registry.h"

namespace tvu::gui_test {
// Keeps the table of test classes and runs those named on the command line, or all of them. The
// map is created on first use, so the static Register objects can fill it before main() in
// whatever order they are initialised. main() sorts the arguments into class names and QTest
// options, then adds up the failures.
std::map<std::string, TestFactory>& Registry() {
  static std::map<std::string, TestFactory> registry;
  return registry;
}
}  // namespace tvu::gui_test

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  auto& registry = tvu::gui_test::Registry();
  std::vector<std::string> classes;
  std::vector<char*> qtest_args{argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (registry.count(argv[i]) != 0) {
      classes.emplace_back(argv[i]);
    } else {
      qtest_args.push_back(argv[i]);
    }
  }
  if (classes.empty()) {
    for (const auto& [name, factory] : registry) classes.push_back(name);
  }
  int failures = 0;
  for (const auto& name : classes) {
    std::unique_ptr<QObject> test = registry.at(name)();
    failures += QTest::qExec(test.get(), static_cast<int>(qtest_args.size()), qtest_args.data());
  }
  // The count is reduced to 0 or 1 because an exit status may keep only its low 8 bits, and 256
  // failures would then read as success.
  return failures == 0 ? 0 : 1;
}
