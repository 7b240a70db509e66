// A real, small file system for the tests of saves onto a full disk: a tmpfs
// of 64 KiB mounted on a folder of its own and unmounted when the object
// goes. Mounting needs root in a namespace that allows it; where it is not
// allowed Path() is empty and the test skips.
#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QTemporaryDir>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

class SmallDisk {
 public:
  SmallDisk() {
    if (!m_mountPoint.isValid()) return;
    const std::string at = m_mountPoint.path().toStdString();
    if (::mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0700") == 0) m_path = at;
  }
  ~SmallDisk() {
    if (!m_path.empty()) ::umount2(m_path.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  const std::string& Path() const { return m_path; }
  std::string File(const std::string& name) const { return m_path + "/" + name; }

  int64_t FreeBytes() const {
    struct statvfs s;
    return ::statvfs(m_path.c_str(), &s) == 0 ? int64_t(s.f_bavail) * int64_t(s.f_frsize) : -1;
  }

  // Fills the disk with the file "filler" until at most keepFree bytes are
  // left (whole pages: a tmpfs hands out 4 KiB at a time).
  bool Fill(int64_t keepFree) {
    const int fd = ::open(File("filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const std::vector<char> page(4096, 'f');
    while (FreeBytes() > keepFree && ::write(fd, page.data(), page.size()) > 0) {
    }
    ::close(fd);
    return FreeBytes() >= 0 && FreeBytes() <= keepFree;
  }
  // Gives the filler's room back.
  void Empty() { ::unlink(File("filler").c_str()); }

 private:
  QTemporaryDir m_mountPoint;
  std::string m_path;
};
