/*
 * Returns paths unchanged, since user and core share one form here.
 */
#include "platform/user_paths.h"

namespace platform {

std::string UserPath(const std::string& corePath) { return corePath; }

std::string CorePathFromUser(const std::string& userPath) { return userPath; }

}  // namespace platform
