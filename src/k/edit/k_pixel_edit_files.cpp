// The pixel viewer's files: Save asks where as the table editor does and
// Open asks for an image, but writing a store to an image file and reading
// one into a store are not offered, so both answer error and nothing is
// written or changed.
#include "k/dialog/k_ui_context.h"
#include "k/edit/k_pixel_edit_session.h"
#include "k/files/k_file.h"
#include "k/files/k_file_dialogs.h"
#include "k/files/k_file_names.h"
#include "k/platform/k_pathname.h"
#include "k/platform/k_platform_api.h"
#include "k/text/k_translate.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/value/u_symbols.h"

namespace {

// Both functions work out a pathname and an image type, log what was asked for and return error on
// every path. Saving starts from the session's own pathname and type, lets the arguments override
// them, and shows the file dialog only when they do not settle the pathname. Opening has no
// session to start from, so it always asks once it has a platform. The filter texts and pathnames
// made on the way belong to these functions and are freed with delete[] before they return.
constexpr int kTableFilterSet = 3;
constexpr char16_t kDialogTitle[] = u"||Select File (And File Type)";

}  // namespace

U_val K_pixelEditSession::saveForScript(K_platformApi* platform, U_evaluator*, U_array* rest) {
  // The session's platform comes before the one passed in, which serves only when the session has
  // none.
  K_platformApi* files = platform_ ? platform_ : platform;
  if (!files) return U_val(S::error.get());
  bool dontAsk = false;
  U_symbol* fileType = fileType_;
  U_val path = pathname_;
  bool explicitPath = false;
  for (uint32_t i = 0; rest && i < rest->length(); ++i) {
    U_val v = rest->valAtIndex(i);
    if (v.isSymbol() && v.getSymbolZ() == S::kw_dontAskPathname.get()) dontAsk = true;
    else if (v.isSymbol() && K_file::isKnownFileFormat(v.getSymbolZ())) fileType = v.getSymbolZ();
    else if (const char16_t* text = v.isWcs() || v.isArray() ? v.getWcsPermissive() : nullptr) {
      // A text that does not resolve leaves the earlier path in place; of several that do, the
      // last one wins.
      char16_t* resolved = K_pathname::newAppRelativePathname(*files, text);
      if (resolved) path = U_val::newText(resolved), explicitPath = true;
      delete[] resolved;
    }
  }
  // The text is read out of path, so path must stay unchanged while pathText is in use.
  const char16_t* pathText = path.isDefined() ? path.getWcsPermissive() : nullptr;
  char16_t* target = nullptr;
  // A pathname among the arguments skips the dialog by itself. :dontAskPathname skips it only when
  // the session has a pathname: with pathname_ undefined the dialog still opens.
  if (explicitPath || (dontAsk && pathText)) {
    target = K_file::newPathnameFromParts(files, pathText, fileType);
  } else {
    U_map* translations = translationTableHandle_ ? translationTableHandle_->mapAtIndexZ(0) : nullptr;
    char16_t* filter = K_file::newSaveFilterText(kTableFilterSet, translations);
    const char16_t* title = K_translate::translate(kDialogTitle, translations);
    char16_t* chosen = nullptr;
    int chosenFilter = 0;
    // A dialog that fails or gives no name leaves target null, and then nothing is logged.
    if (K_fileDialogs::newFilenameToSave(*files, &chosen, filter, nullptr, title, nullptr, pathText, 0, &chosenFilter,
                                         window_) == Ok &&
        chosen)
      target = K_file::newPathnameFromParts(files, chosen, fileType);
    delete[] chosen;
    delete[] filter;
  }
  if (target) U_LOG(u"pixelEdit: saving images is not offered; ~p not written", U_val(target));
  delete[] target;
  return U_val(S::error.get());
}

U_val K_pixelEdit::openPixelEditSessionFromFile(K_platformApi* platform, U_evaluator* ev, U_array*) {
  if (!platform) return U_val(S::error.get());
  U_map* translations = ev ? K_dialog::currentTranslationTable(ev) : nullptr;
  const char16_t* title = K_translate::translate(kDialogTitle, translations);
  char16_t* filter = K_file::newOpenCsvFilterText(translations);
  char16_t* chosen = nullptr;
  int filterIndex = 0;
  int asked =
      K_fileDialogs::newFilenameToOpen(*platform, &chosen, filter, nullptr, title, nullptr, 0, &filterIndex, nullptr);
  delete[] filter;
  if (asked == Ok && chosen) {
    // The type starts as jpg and stays so when the chosen name has no known extension.
    U_symbol* fileType = S::jpg.get();
    if (const char16_t* ext = K_fileNames::knownExtension(chosen)) K_file::extensionSymbolFromText(ext, &fileType);
    U_LOG(u"pixelEditOpen: reading ~p images is not offered; ~p not opened", U_val(fileType), U_val(chosen));
  }
  // This is reached after a cancelled dialog too; delete[] of a null pointer does nothing.
  delete[] chosen;
  return U_val(S::error.get());
}
