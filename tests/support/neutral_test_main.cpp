// The tests' main() of the build without Qt: the environment is made neutral first, so that no
// test can reach a real port through the user's own port map or touch the user's files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  const std::string base = (std::filesystem::temp_directory_path() / "tvu-tests-XXXXXX").string();
  std::string dir_template = base;
  const char* dir = ::mkdtemp(dir_template.data());
  if (dir == nullptr) return 2;
  ::setenv("XDG_CONFIG_HOME", (std::string(dir) + "/config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (std::string(dir) + "/data").c_str(), 1);
  ::setenv("APPDATA", (std::string(dir) + "/config").c_str(), 1);
  ::setenv("LOCALAPPDATA", (std::string(dir) + "/data").c_str(), 1);
  for (int n = 0; n <= 16; ++n) ::unsetenv(("TVUFLASH_COM" + std::to_string(n)).c_str());

  ::testing::InitGoogleTest(&argc, argv);
  const int rc = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return rc;
}
