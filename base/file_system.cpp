/*
 * Holds the pointer that picks the file system in use; overrides nest and must end in reverse
 * order.
 */
#include "base/file_system.h"

namespace tvu {
namespace {
FileSystem* g_current = nullptr;
}  // namespace

FileSystem& CurrentFileSystem() { return g_current != nullptr ? *g_current : RealFileSystem(); }

FileSystemOverride::FileSystemOverride(FileSystem& fs) : previous_(g_current) { g_current = &fs; }

FileSystemOverride::~FileSystemOverride() { g_current = previous_; }

}  // namespace tvu
