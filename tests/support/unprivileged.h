#pragma once
// Permissions do not hold for root: a check that needs them runs as "nobody"
// in a child process.

#include <QString>

#include <sys/types.h>

#include <functional>

namespace lvx::test {

// Runs `body` as "nobody" in a child when this process is root, else here.
// True when every expectation of `body` held.
bool runUnprivileged(const std::function<void()>& body);

// Sets the permissions of a folder and of everything below it.
void chmodTree(const QString& folder, mode_t folders, mode_t files);

}  // namespace lvx::test
