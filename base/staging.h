// The staging files of one export: where whole-file replacements
// (TMyReplaceFile) are written before they take their names, and the final
// step that gives a whole set of them their names at once.
//
// An export makes one TStagingArea for its output folder once it holds the
// folder's lock, under the lock's identity (8 hex digits). While it lives it
// is the process's current area: every staging file of a name at or below
// the folder is made straight in the folder, named "~kx" + identity + a
// 4-digit counter + ".tmp". Making the area removes the staging files that
// are not its own: whoever made them held the lock that this export holds
// now, so they were left by an export that was killed. The earlier form of
// staging names ("~kx" + 1 to 4 hex digits + ".tmp") goes too.
//
// While a TFinalStep scope is open, a replacement of a name in the area is
// not moved into place when it is committed: the area keeps it, and Finish
// moves every one kept into place, in the order they were committed. Until
// then the folder shows the files that were there before; an area that goes
// without Finish (a failed export) removes what it kept.
//
// A file of the site that the export no longer writes (RemoveWithFinalStep)
// is kept for Finish likewise, and removed after the renames.
//
// Before it renames, Finish writes the list of its renames (staging name,
// then the target's path in the folder; "-" for a removal) to a journal, "~kx" + identity +
// ".jnl", and removes the journal once all are done. An export killed among
// the renames leaves the journal: the next area of the folder renames the
// staging files it names that are still there, in its order, before it
// removes anything, so the site becomes the killed export's whole site (the
// files those renames replaced are gone: there is no going back to the one
// before). A journal that is not whole or names anything outside the folder
// or another export's staging file is removed and not followed.
//
// Single-threaded, like the export; one area per process at a time.
#pragma once
#include <string>
#include <utility>
#include <vector>

class TStagingArea {
 public:
  // Removes what other exports left in folder and becomes the current area.
  TStagingArea(const std::string& folder, const std::string& identity);
  // Removes the staging files it still keeps; the area before becomes
  // current again.
  ~TStagingArea();
  TStagingArea(const TStagingArea&) = delete;
  TStagingArea& operator=(const TStagingArea&) = delete;

  const std::string& Folder() const { return FFolder; }
  const std::string& Identity() const { return FIdentity; }
  // How many files left by other exports the area removed as it was made.
  int LeftoversRemoved() const { return FLeftoversRemoved; }
  // How many renames of killed exports' journals it made as it was made.
  int RenamesCompleted() const { return FRenamesCompleted; }

  // Whether path lies in the folder or below it.
  bool Covers(const std::string& path) const;
  // A fresh empty staging file in the folder; its name. Raises
  // "TMyFileStream.OpenFileErr" naming forName when none can be made.
  std::string NewStagingFile(const std::string& forName);

  // Whether commits are kept for Finish now (a TFinalStep is open).
  bool Keeping() const { return FKeeping > 0; }
  // Takes the complete staging file for target, to be moved into place by
  // Finish; an empty staging name: target is to be removed by Finish.
  void Keep(const std::string& staging, const std::string& target);
  // Moves every kept file into place in the order kept, under a journal.
  // When the system refuses one (or the journal), the rest are removed and
  // "TMyStream.WriteErr" names it (the ones before are in place).
  void Finish();

  // For tests: called in Finish after each rename with the number made so
  // far (a test ends the process there, as a kill would); null: none.
  static void SetRenameHook(void (*hook)(size_t renamed));

 private:
  friend class TFinalStep;
  // The target's name in the folder ("sub/page.html"), "" when not below it.
  std::string InFolder(const std::string& target) const;
  void WriteJournal(const std::string& journal,
                    const std::vector<std::pair<std::string, std::string>>& kept);
  void FollowJournals();
  std::string FFolder;
  std::string FIdentity;
  unsigned FNextNumber = 1;
  int FKeeping = 0;
  int FLeftoversRemoved = 0;
  int FRenamesCompleted = 0;
  std::vector<std::pair<std::string, std::string>> FKept;  // staging, target
  TStagingArea* FPrevious = nullptr;
};

// The area of the running export; nullptr when none.
TStagingArea* CurrentStagingArea();

// While it lives, commits of replacements in area (may be null: then it
// does nothing) are kept for the area's Finish.
class TFinalStep {
 public:
  explicit TFinalStep(TStagingArea* area) : FArea(area) {
    if (FArea) ++FArea->FKeeping;
  }
  ~TFinalStep() {
    if (FArea) --FArea->FKeeping;
  }
  TFinalStep(const TFinalStep&) = delete;
  TFinalStep& operator=(const TFinalStep&) = delete;

 private:
  TStagingArea* FArea;
};

// Removes path, a file of a site that the export does not write again: with
// the final step when one is open in the area that covers it (after its
// renames, so a failed export keeps it), else at once.
void RemoveWithFinalStep(const std::string& path);

// Whether name (a file name without folder) is a staging file's: "~kx",
// then 1 to 4 or 12 hex digits, then ".tmp", letter case ignored; *identity
// gets the 8 digits of an export's identity for the 12-digit form, "" else.
bool IsStagingFileName(const std::string& name, std::string* identity);
// A fresh identity: 8 uppercase hex digits.
std::string NewStagingIdentity();
