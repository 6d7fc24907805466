#pragma once
// The GUI test classes register themselves here; the test program runs one class by name (one
// CTest entry each) or all of them.
#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace tvu::gui_test {

using TestFactory = std::function<std::unique_ptr<QObject>()>;
std::map<std::string, TestFactory>& Registry();

template <typename T>
struct Register {
  explicit Register(const char* name) {
    Registry()[name] = [] { return std::make_unique<T>(); };
  }
};

}  // namespace tvu::gui_test
