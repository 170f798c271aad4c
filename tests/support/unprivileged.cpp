/*
 * Runs a test body without root rights by forking and switching to user and group 65534 when the
 * process is root. The gtest failure state decides the result in either case.
 */
#include "support/unprivileged.h"

#include <QDirIterator>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lvx::test {

bool runUnprivileged(const std::function<void()>& body) {
  if (::geteuid() != 0) {
    body();
    return !::testing::Test::HasFailure();
  }
  const pid_t child = fork();
  if (child == 0) {
    // The group is changed first, because once the user id is dropped the process can no longer
    // change its group. Exit code 2 marks a failed switch.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(2);
    body();
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void chmodTree(const QString& folder, mode_t folders, mode_t files) {
  ::chmod(QFile::encodeName(folder).constData(), folders);
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    ::chmod(QFile::encodeName(path).constData(), it.fileInfo().isDir() ? folders : files);
  }
}

}  // namespace lvx::test
