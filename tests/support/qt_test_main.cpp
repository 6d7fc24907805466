// QSerialPort needs a QCoreApplication. The environment is made neutral first, so that no test
// can reach a real port through the user's own port map.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  char dir_template[] = "/tmp/tvu-serial-qt-XXXXXX";
  const char* dir = ::mkdtemp(dir_template);
  if (dir == nullptr) return 2;
  ::setenv("XDG_CONFIG_HOME", (std::string(dir) + "/config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (std::string(dir) + "/data").c_str(), 1);
  for (int n = 0; n <= 16; ++n) ::unsetenv(("TVUFLASH_COM" + std::to_string(n)).c_str());

  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int rc = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return rc;
}
