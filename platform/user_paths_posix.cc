/*
 * Converts between the user's slashes and the core's backslashes with the textops helpers.
 */
#include "platform/user_paths.h"
#include "textops/ascii.h"

namespace platform {

std::string UserPath(const std::string& corePath) { return textops::WithSlashes(corePath); }

std::string CorePathFromUser(const std::string& userPath) {
  return textops::WithBackslashes(userPath);
}

}  // namespace platform
