// What the options dialog's logic reads and changes of its controls, apart
// from any toolkit: TDialogFields is the interface a front end implements
// over its controls (the Windows dialog over its windows); TMemoryFields
// holds the same values in memory, for the time before a window shows them
// and for the Linux front ends and the tests, which act as the user on it.
//
// Controls are named by their ids (dialog_controls.h). The memo's text is
// kept with CR LF line breaks, as a Windows edit control keeps it.
#pragma once
#include <map>
#include <string>

#include "options/dialog_controls.h"
#include "platform/types.h"

class TDialogFields {
 public:
  virtual ~TDialogFields() = default;

  virtual std::string TargetFolder() = 0;
  virtual void SetTargetFolder(const std::string& text) = 0;
  // Moves the focus into the target folder field.
  virtual void FocusTargetFolder() = 0;

  // The selected item of a radio group (kIdRange, kIdSplitFrame), -1 when
  // none is. Setting an index that names no item selects none.
  virtual int ItemIndex(int group) = 0;
  virtual void SetItemIndex(int group, int index) = 0;
  virtual bool Checked(int box) = 0;
  virtual void SetChecked(int box, bool checked) = 0;

  virtual std::string StyleText() = 0;
  // Loads the memo: the text replaces the old one and the memo counts as
  // not edited.
  virtual void SetStyleText(const std::string& text) = 0;
  // Whether the user edited the memo since its text was last loaded.
  virtual bool StyleModified() = 0;
  virtual void SetStyleModified(bool modified) = 0;
  virtual void SelectAllStyle() = 0;

  virtual int ActivePage() = 0;
  virtual void SetActivePage(int page) = 0;
  virtual std::string LabelText(int label) = 0;
  virtual void SetLabelText(int label, const std::string& text) = 0;

  // The window that shows the fields, 0 when none does.
  virtual platform::WindowRef Window() = 0;
};

// Copies every value (folder, groups, box, memo with its edited state,
// page, labels) from one set of fields to another.
void CopyDialogFields(TDialogFields& from, TDialogFields& to);

// text with every line break (CR LF, LF alone, CR alone) as CR LF.
std::string WithCrLf(const std::string& text);

class TMemoryFields : public TDialogFields {
 public:
  // The labels hold the captions of the table; everything else is empty,
  // unselected, unticked and on the first page.
  TMemoryFields();

  std::string TargetFolder() override { return FTargetFolder; }
  void SetTargetFolder(const std::string& text) override { FTargetFolder = text; }
  void FocusTargetFolder() override { ++FFocusRequests; }
  int ItemIndex(int group) override;
  void SetItemIndex(int group, int index) override;
  bool Checked(int box) override { return FChecks[box]; }
  void SetChecked(int box, bool checked) override { FChecks[box] = checked; }
  std::string StyleText() override { return FStyle; }
  void SetStyleText(const std::string& text) override;
  bool StyleModified() override { return FStyleModified; }
  void SetStyleModified(bool modified) override { FStyleModified = modified; }
  void SelectAllStyle() override { FStyleSelectedAll = true; }
  int ActivePage() override { return FPage; }
  void SetActivePage(int page) override { FPage = page; }
  std::string LabelText(int label) override { return FLabels[label]; }
  void SetLabelText(int label, const std::string& text) override { FLabels[label] = text; }
  platform::WindowRef Window() override { return 0; }

  // The user types in the memo: its text changes and it counts as edited.
  void EditStyle(const std::string& text);
  // How often the handlers moved the focus into the target folder field.
  int FocusRequests() const { return FFocusRequests; }
  // Whether the memo's whole text is selected (typing or loading clears it).
  bool StyleSelectedAll() const { return FStyleSelectedAll; }

 private:
  std::string FTargetFolder;
  std::map<int, int> FItems;
  std::map<int, bool> FChecks;
  std::string FStyle;
  bool FStyleModified = false;
  bool FStyleSelectedAll = false;
  int FPage = kPageGeneral;
  std::map<int, std::string> FLabels;
  int FFocusRequests = 0;
};
