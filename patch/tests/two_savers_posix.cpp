/*
 * Runs the second saver in a forked child and the first in the parent, then combines both
 * outcomes.
 */
#include <sys/wait.h>
#include <unistd.h>

#include "two_savers.h"

bool RunTwoSaversAtOnce(const std::function<bool()>& first, const std::function<bool()>& second) {
  const pid_t child = fork();
  // A failed fork runs neither saver.
  if (child < 0) return false;
  // The child leaves without running this process's exit handlers.
  if (child == 0) _exit(second() ? 0 : 1);
  const bool firstOk = first();
  int status = 0;
  if (waitpid(child, &status, 0) != child) return false;
  return firstOk && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
