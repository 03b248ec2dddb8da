/*
 * Copies the options dialog's values between two sets of fields, makes line breaks uniform, and
 * holds the in-memory fields' less direct methods. The copy walks the control table for radio
 * groups, check boxes and labels, so a new row of these kinds is copied without a change here.
 * Folder, memo and page have calls of their own.
 */
#include "options/dialog_fields.h"

void CopyDialogFields(TDialogFields& from, TDialogFields& to) {
  to.SetTargetFolder(from.TargetFolder());
  int count = 0;
  const TDialogControl* controls = DialogControls(&count);
  for (int i = 0; i < count; ++i) {
    const TDialogControl& c = controls[i];
    switch (c.Kind) {
      case TControlKind::RadioGroup: to.SetItemIndex(c.Id, from.ItemIndex(c.Id)); break;
      case TControlKind::CheckBox: to.SetChecked(c.Id, from.Checked(c.Id)); break;
      case TControlKind::Label: to.SetLabelText(c.Id, from.LabelText(c.Id)); break;
      default: break;
    }
  }
  to.SetStyleText(from.StyleText());
  // Must follow SetStyleText, which marks the memo as not edited.
  to.SetStyleModified(from.StyleModified());
  to.SetActivePage(from.ActivePage());
}

std::string WithCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r') {
      // Skips the LF of a CR LF pair, which would otherwise give a second break.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\r\n";
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

TMemoryFields::TMemoryFields() {
  int count = 0;
  const TDialogControl* controls = DialogControls(&count);
  for (int i = 0; i < count; ++i)
    if (controls[i].Kind == TControlKind::Label) FLabels[controls[i].Id] = controls[i].Caption;
}

int TMemoryFields::ItemIndex(int group) {
  // Uses find because [] would insert 0 for an unset group and so report its first item as
  // selected.
  auto it = FItems.find(group);
  return it == FItems.end() ? -1 : it->second;
}

void TMemoryFields::SetItemIndex(int group, int index) {
  const TDialogControl* c = FindDialogControl(group);
  // An id without a row gives null, and -1 is then stored just as for an index out of range.
  FItems[group] = c && index >= 0 && index < c->ItemCount ? index : -1;
}

void TMemoryFields::SetStyleText(const std::string& text) {
  FStyle = text;
  FStyleModified = false;
  FStyleSelectedAll = false;
}

void TMemoryFields::EditStyle(const std::string& text) {
  FStyle = text;
  FStyleModified = true;
  FStyleSelectedAll = false;
}
