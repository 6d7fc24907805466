#pragma once
// The program's own files in its data directory: commsUP.txt, Capture.txt and the factory's
// reserved files. The data directory may be a folder other users share (one named by
// TVUFLASH_DATA_DIR in the system's temporary directory, a station's per-port folders), where a
// name another user planted must not steer what the program writes. So these files are opened
// without following a symbolic link, and a folder is refused when another user owns it or may
// write in it, unless it is sticky (only a file's owner may then remove or rename it) and the
// file is the user's own. Folders of the system's administrator count as the user's own.
#include <cstdio>
#include <string>

namespace tvu {

// Throws FileError naming the folder and what is wrong with it. A folder that is not there
// passes: whatever is opened in it reports that.
void CheckOwnFolder(const std::string& folder);

// CheckOwnFolder on the file's folder, then the file when it is there: a symbolic link in its
// place is refused, and so is a file of another user's in a shared sticky folder.
void CheckOwnFile(const std::string& path);

// A folder the user named for the program's output (-o): CheckOwnFolder's rule for it and for
// every folder above it that is there, so that no other user can replace it or a folder on its
// way; and no other user may write in the folder itself, sticky or not, since the files there
// are the user's own results, not the program's files it checks one by one. A folder that is
// not there yet is judged by the folders above it, where it will be made. Throws FileError.
void CheckOutputFolder(const std::string& folder);

// The symbolic links a device path goes through on its way to the device (a port given as
// shared/unit, a /dev/serial/by-id name, the virtual unit's --link), by the same rule: each link
// is the user's own or the administrator's, and it and the device it ends at are each in a folder
// CheckOwnFolder takes. A sticky folder
// all may write in (/tmp) passes, since no other user may replace a link there. Throws FileError
// naming the link and its owner, or its folder. A path that is no link passes, and so does a link
// to nothing: the open reports that. Linux and macOS only (a Windows port is a name, not a path).
void CheckLinksToDevice(const std::string& path);

// Opens the file for appending, creating it when it is not there, after CheckOwnFile; never
// through a symbolic link, never a device or FIFO. Throws FileError ("path: what: reason").
std::FILE* OpenOwnFileForAppend(const std::string& path, const std::string& what);

// A regular file (not a link) of the user's that no one else may write: one that may be kept in
// place of a new output with the same bytes. False where that cannot be told.
bool IsPrivateFileOfUser(const std::string& path);

}  // namespace tvu
