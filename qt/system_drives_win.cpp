/*
 * Lists the drive roots Qt finds, cutting each to two characters: "C:/" becomes "C:".
 */
#include "qt/system_drives.h"

#include <QDir>
#include <QFileInfo>

namespace tvu::gui {

std::vector<std::string> SystemDrives() {
  std::vector<std::string> drives;
  for (const QFileInfo& drive : QDir::drives()) drives.push_back(drive.path().left(2).toStdString());
  return drives;
}

}  // namespace tvu::gui
