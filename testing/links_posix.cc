/*
 * Makes and removes links through symlink and unlink, after SystemPath has given each path the
 * system's slashes.
 */
#include "testing/links.h"

#include <unistd.h>

#include "testing/scratch_folder.h"

namespace kyxtest {

bool MakeSymbolicLink(const std::string& target, const std::string& link, bool) {
  return symlink(SystemPath(target).c_str(), SystemPath(link).c_str()) == 0;
}

bool RemoveSymbolicLink(const std::string& link) { return unlink(SystemPath(link).c_str()) == 0; }

}  // namespace kyxtest
