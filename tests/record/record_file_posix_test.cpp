// The record file on POSIX systems: a regular file only (or standard output), never through a
// symbolic link, a failed write reported, a line the system writes only in part (the file size
// limit reached mid-line: a short write) taken back, so the file holds whole lines only, and a
// file that its name no longer leads to told.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/file_error.h"
#include "record/record_file.h"
#include "tests/support/run_fixture.h"

namespace tvu {
namespace {

TEST(RecordFilePosix, ShortWriteIsTakenBackAndReported) {
  testing::TempDir dir;
  const std::string first = "{\"unit\":1}\n";
  dir.Write("units.jsonl", first);
  RecordFile file(dir.File("units.jsonl"));

  // Room for 20 more bytes: the next line is longer, so the write stops part way.
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  small.rlim_cur = first.size() + 20;
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool thrown = false;
  try {
    file.Append({{"unit", 2}, {"message", std::string(100, 'x')}});
  } catch (const FileError& e) {
    thrown = true;
    EXPECT_NE(std::string(e.what()).find("could not be written"), std::string::npos) << e.what();
  }
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_TRUE(thrown);
  EXPECT_EQ(dir.Read("units.jsonl"), first);
  // The file goes on taking whole lines.
  file.Append({{"unit", 3}});
  EXPECT_EQ(dir.Read("units.jsonl"), first + "{\"unit\":3}\n");
}

TEST(RecordFilePosix, DirectoryOrSymbolicLinkIsNotOpened) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir.File("sub"));
  try {
    RecordFile file(dir.File("sub"));
    ADD_FAILURE() << "a directory was opened";
  } catch (const FileError& e) {
    EXPECT_EQ(e.path(), dir.File("sub"));
    EXPECT_NE(std::string(e.what()).find("cannot be opened for the record"), std::string::npos) << e.what();
  }
  // A symbolic link is not followed: the record could land anywhere.
  std::filesystem::create_symlink(dir.File("elsewhere.jsonl"), dir.File("link.jsonl"));
  EXPECT_THROW(RecordFile(dir.File("link.jsonl")), FileError);
  EXPECT_FALSE(std::filesystem::exists(dir.File("elsewhere.jsonl")));
}

TEST(RecordFilePosix, WriteThatFailsIsReported) {
  testing::TempDir dir;
  dir.Write("units.jsonl", "{\"unit\":1}\n");
  RecordFile file(dir.File("units.jsonl"));
  // No room at all for another byte: the write fails as a whole (EFBIG).
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit none = old;
  none.rlim_cur = std::filesystem::file_size(dir.File("units.jsonl"));
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
  std::string message;
  try {
    file.Append({{"unit", 2}});
  } catch (const FileError& e) {
    message = e.what();
  }
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_NE(message.find("the record could not be written"), std::string::npos) << message;
}

// A name that is no regular file is refused at once, saying what it is; a named pipe is never
// waited on (opening one for writing waits for a reader, for ever).
TEST(RecordFilePosix, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
  testing::TempDir dir;
  ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);
  std::filesystem::create_directory(dir.File("sub"));
  struct Case {
    std::string path, kind;
  } cases[] = {
      {dir.File("pipe"), "a named pipe (FIFO)"},  // nobody reads it
      {dir.File("sub"), "a directory"},
      {"/dev/null", "a character device"},
      {"/dev/full", "a character device"},
  };
  alarm(20);  // a wait for a reader would end the test here
  for (const Case& c : cases) {
    try {
      RecordFile file(c.path);
      ADD_FAILURE() << c.path << " was opened";
    } catch (const FileError& e) {
      EXPECT_EQ(std::string(e.what()), c.path + ": cannot be opened for the record: it is " + c.kind +
                                           ", and the record must be a regular file (or - for standard output)");
    }
  }
  // A named pipe that someone reads is no record file either.
  const int reader = open(dir.File("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_THROW(RecordFile(dir.File("pipe")), FileError);
  close(reader);
  alarm(0);
}

TEST(RecordFilePosix, DashIsStandardOutput) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  dup2(pipe_fds[1], STDOUT_FILENO);
  {
    RecordFile out("-");
    out.Append({{"unit", 1}});
  }
  dup2(saved, STDOUT_FILENO);
  close(saved);
  close(pipe_fds[1]);
  char text[64] = {};
  const ssize_t n = read(pipe_fds[0], text, sizeof text - 1);
  close(pipe_fds[0]);
  EXPECT_EQ(std::string(text, n > 0 ? static_cast<std::size_t>(n) : 0), "{\"unit\":1}\n");
}

// The record file deleted, moved away or replaced while a run goes on: the records are no longer
// where they are looked for. Said once, at the next record; the records after it are still
// written into the file first opened.
TEST(RecordFilePosix, FileNoLongerUnderItsNameIsToldOnce) {
  struct Case {
    const char* what;
    void (*change)(testing::TempDir&);
    const char* told;
    const char* kept_in;  // where the file first opened now is (nullptr: nowhere)
  } cases[] = {
      {"deleted", [](testing::TempDir& d) { std::filesystem::remove(d.File("units.jsonl")); },
       "the record file was deleted during the run", nullptr},
      {"replaced", [](testing::TempDir& d) {
         d.Write("new.jsonl", "");
         std::filesystem::rename(d.File("new.jsonl"), d.File("units.jsonl"));
       }, "the record file was deleted during the run", nullptr},
      {"moved", [](testing::TempDir& d) { std::filesystem::rename(d.File("units.jsonl"), d.File("units.1")); },
       "the record file was moved or replaced during the run", "units.1"},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    RecordFile file(dir.File("units.jsonl"));
    file.Append({{"unit", 1}});
    c.change(dir);
    std::string told;
    try {
      file.Append({{"unit", 2}});
    } catch (const FileError& e) {
      told = e.what();
    }
    EXPECT_EQ(told.rfind(dir.File("units.jsonl") + ": " + c.told, 0), 0u) << c.what << ": " << told;
    EXPECT_NO_THROW(file.Append({{"unit", 3}})) << c.what;
    if (c.kept_in != nullptr) {
      EXPECT_EQ(dir.Read(c.kept_in), "{\"unit\":1}\n{\"unit\":2}\n{\"unit\":3}\n") << c.what;
    }
  }
  // Nothing is told while the name leads to the file.
  testing::TempDir dir;
  RecordFile file(dir.File("units.jsonl"));
  for (int unit = 1; unit <= 3; ++unit) EXPECT_NO_THROW(file.Append({{"unit", unit}}));
}

}  // namespace
}  // namespace tvu
