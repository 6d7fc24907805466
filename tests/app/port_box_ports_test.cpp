// The port box: COM1 to COM9, then the system's higher ports in counting order.
#include <gtest/gtest.h>

#include "app/window/port_box_ports.h"
#include "ui/form1_controls.h"

namespace tvu {
namespace {

TEST(PortBoxPorts, AddsTheSystemsHigherPortsInCountingOrder) {
  Form1Controls ui;
  AddSystemPorts(ui.CommPortBox, {"COM12", "COM3", "COM100", "com10", "COM12", "COM128", "COM0", "/dev/ttyUSB0", "COMx"});
  EXPECT_EQ(ui.CommPortBox.items,
            (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "12", "100"}));
  // A higher port the operator picks is the box's text, as COM1 to COM9 are.
  ui.CommPortBox.SelectText("12");
  EXPECT_EQ(ui.CommPortBox.item_index, 10);
}

TEST(PortBoxPorts, NoSystemPortsLeavesCom1ToCom9) {
  Form1Controls ui;
  AddSystemPorts(ui.CommPortBox, {});
  EXPECT_EQ(ui.CommPortBox.items, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
}

}  // namespace
}  // namespace tvu
