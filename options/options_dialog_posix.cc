// The options dialog on Linux. When the host offers a form runner (the
// run_form member of its window system), the dialog is offered to it as a
// KyxForm: its fields by name, its events by name. Without one the batch
// front end takes the fields as loaded, leaves the folder field (as
// clicking OK would) and presses OK, so a batch export stores what it used.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/errors.h"
#include "options/dialog_fields.h"
#include "options/options_dialog.h"
#include "platform/posix_host_api.h"
#include "platform/user_paths.h"
#include "platform/window.h"

namespace {

int KindOf(const TDialogControl& c) {
  switch (c.Kind) {
    case TControlKind::Edit: return KYX_FORM_TEXT;
    case TControlKind::Memo: return KYX_FORM_MEMO;
    case TControlKind::RadioGroup: return KYX_FORM_CHOICE;
    case TControlKind::CheckBox: return KYX_FORM_CHECK;
    case TControlKind::Label: return KYX_FORM_LABEL;
    default: return KYX_FORM_BUTTON;
  }
}

// A picture button is known by its hint.
const char* OwnCaption(const TDialogControl& c) {
  return c.Kind == TControlKind::GlyphButton ? c.Hint : c.Caption;
}

// The caption a field is shown with: a field's label names the field.
const char* CaptionOf(const TDialogControl& c, const TDialogControl* controls, int count) {
  for (int i = 0; i < count; ++i)
    if (controls[i].FocusId == c.Id) return controls[i].Caption;
  return OwnCaption(c);
}

// The rows of the table that the form offers, and their fields.
struct TFormLayout {
  std::vector<const TDialogControl*> Controls;
  std::vector<KyxFormField> Fields;
};

const TFormLayout& FormLayout() {
  static const TFormLayout layout = [] {
    TFormLayout l;
    int count = 0;
    const TDialogControl* controls = DialogControls(&count);
    for (int i = 0; i < count; ++i) {
      const TDialogControl& c = controls[i];
      if (!c.FieldName) continue;
      KyxFormField field = {};
      field.kind = KindOf(c);
      field.name = c.FieldName;
      field.caption = CaptionOf(c, controls, count);
      field.page = c.Page == kPageNone ? "" : kDialogPageCaptions[c.Page];
      field.items = c.Items;
      field.item_count = c.ItemCount;
      l.Controls.push_back(&c);
      l.Fields.push_back(field);
    }
    return l;
  }();
  return layout;
}

const TDialogControl* FieldControl(const char* name) {
  const TFormLayout& layout = FormLayout();
  for (const TDialogControl* c : layout.Controls)
    if (name && std::strcmp(c->FieldName, name) == 0) return c;
  return nullptr;
}

// "0", "1", ... up to limit-1; -1 for anything else.
int ParseIndex(const char* text, int limit) {
  if (!text || !*text) return -1;
  char* end = nullptr;
  long n = std::strtol(text, &end, 10);
  return *end == 0 && n >= 0 && n < limit ? static_cast<int>(n) : -1;
}

class TFormAdapter {
 public:
  explicit TFormAdapter(TDlgBox_CustomTreeWeb& dialog) : FDialog(dialog) {
    const TFormLayout& layout = FormLayout();
    FForm.caption = kDialogCaption;
    FForm.fields = layout.Fields.data();
    FForm.field_count = static_cast<int>(layout.Fields.size());
    FForm.context = this;
    FForm.get_text = &GetText;
    FForm.set_text = &SetText;
    FForm.fire = &Fire;
  }

  const KyxForm* Form() const { return &FForm; }
  bool OkFired() const { return FOkFired; }

 private:
  static TFormAdapter& Of(void* context) { return *static_cast<TFormAdapter*>(context); }

  std::string Value(const TDialogControl& c) {
    TDialogFields& f = FDialog.Fields();
    switch (c.Kind) {
      case TControlKind::Edit:
        // The folder as a Linux user reads and types it.
        return platform::UserPath(f.TargetFolder());
      case TControlKind::Memo: return f.StyleText();
      case TControlKind::RadioGroup: return std::to_string(f.ItemIndex(c.Id));
      case TControlKind::CheckBox: return f.Checked(c.Id) ? "1" : "0";
      case TControlKind::Label: return f.LabelText(c.Id);
      default: return OwnCaption(c);
    }
  }

  bool Take(const TDialogControl& c, const char* text) {
    TDialogFields& f = FDialog.Fields();
    switch (c.Kind) {
      case TControlKind::Edit: f.SetTargetFolder(platform::CorePathFromUser(text)); return true;
      case TControlKind::Memo:
        // The user's text, whichever line breaks the runner's editor wrote.
        f.SetStyleText(WithCrLf(text));
        f.SetStyleModified(true);
        return true;
      case TControlKind::RadioGroup: {
        int index = ParseIndex(text, c.ItemCount);
        if (index < 0) return false;
        f.SetItemIndex(c.Id, index);
        return true;
      }
      case TControlKind::CheckBox: {
        int index = ParseIndex(text, 2);
        if (index < 0) return false;
        f.SetChecked(c.Id, index == 1);
        return true;
      }
      default: return false;
    }
  }

  static int GetText(void* context, const char* name, char* out, int size) {
    const TDialogControl* c = FieldControl(name);
    if (!c) return -1;
    std::string value = Of(context).Value(*c);
    if (out && size > 0) {
      size_t n = value.size() < static_cast<size_t>(size - 1) ? value.size() : size - 1;
      std::memcpy(out, value.data(), n);
      out[n] = 0;
    }
    return static_cast<int>(value.size());
  }

  static int SetText(void* context, const char* name, const char* text) {
    const TDialogControl* c = FieldControl(name);
    return c && text && Of(context).Take(*c, text) ? 1 : 0;
  }

  static int Fire(void* context, const char* event) {
    TFormAdapter& self = Of(context);
    if (!event || !self.FDialog.FireEvent(event)) return 0;
    if (std::strcmp(event, "OK") == 0) self.FOkFired = true;
    return 1;
  }

  TDlgBox_CustomTreeWeb& FDialog;
  KyxForm FForm = {};
  bool FOkFired = false;
};

}  // namespace

int TDlgBox_CustomTreeWeb::ShowModal() {
  const KyxWindowSystem* system = platform::PosixWindowSystem();
  if (system && system->run_form) {
    TFormAdapter form(*this);
    if (system->run_form(ApplicationWindow(), form.Form()) != platform::kIdOk)
      return platform::kIdCancel;
    // A runner that closed with OK without pressing it still gets what OK
    // does, so OK always stores the fields.
    if (!form.OkFired()) FireEvent("OK");
    return platform::kIdOk;
  }
  FireEvent("TargetFolderExit");
  FireEvent("OK");
  return platform::kIdOk;
}
