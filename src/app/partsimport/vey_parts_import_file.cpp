// Parts files imported without a job.
#include "app/partsimport/vey_parts_import_file.h"

#include <string>
#include <string_view>

#include "app/addressing/vey_import_readers.h"
#include "app/partsimport/vey_import_table.h"
#include "k/platform/k_platform_api.h"
#include "os/os_files.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/text/u_string.h"

namespace Vey_partsImport {

namespace {

bool extensionIs(std::u16string_view extension, std::u16string_view name) {
  if (extension.size() != name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const char16_t c = extension[i] >= u'A' && extension[i] <= u'Z' ? char16_t(extension[i] + 32) : extension[i];
    if (c != name[i]) return false;
  }
  return true;
}

U_val failed(std::u16string* error, const char16_t* message) {
  if (error) *error = message;
  return U_val();
}

// No cell of a parts table comes near this; parsing one that long as an
// effect description would hold the program for hours.
constexpr size_t kImportCellLimit = 64 * 1024;

}  // namespace

bool hasOverlongImportCell(U_array* rows) {
  for (uint32_t r = 0; r < rows->length(); ++r) {
    U_array* row = importRow(rows, r);
    for (uint32_t c = 0; row && c < row->length(); ++c) {
      const char16_t* text = importCellOfRow(row, int32_t(c));
      if (text && std::char_traits<char16_t>::length(text) > kImportCellLimit) return true;
    }
  }
  return false;
}

int32_t importFileKind(const char16_t* pathname) {
  if (!pathname) return 0;
  const std::u16string_view path(pathname);
  const size_t dot = path.rfind(u'.');
  const size_t slash = path.find_last_of(u"/\\");
  if (dot == std::u16string_view::npos || (slash != std::u16string_view::npos && dot < slash)) return 0;
  const std::u16string_view extension = path.substr(dot + 1);
  struct Kind {
    const char16_t* extension;
    int32_t kind;
  };
  static const Kind kKinds[] = {{u"txt", 1}, {u"csv", 1}, {u"gs2", 2}, {u"hbs", 3}, {u"fdb", 4},
                                {u"efx", 5}, {u"mdb", 6}, {u"scx", 7}, {u"fir", 8}, {u"sem", 9}};
  for (const Kind& k : kKinds)
    if (extensionIs(extension, k.extension)) return k.kind;
  return 0;
}

const char16_t* readPartsImportFile(K_platformApi* platform, const char16_t* pathname, int32_t encoding, U_val* rows) {
  *rows = U_val();
  if (!platform || !pathname || !platform->fileExists(pathname)) return u"||File not found.";
  int32_t size = 0;
  if (platform->fileSize(&size, pathname) != Ok || size < 0) {
    // The platform's size is 32-bit: a larger file is measured here.
    Os::FileInfo info;
    if (Os::stat(U_string::toUtf8String(pathname), &info) == 0 && info.isRegular && info.size > kImportFileSizeLimit)
      return u"||File is too large to import.";
    return u"||Unable to read file.  Is it open in another application?";
  }
  if (int64_t(size) > kImportFileSizeLimit) return u"||File is too large to import.";
  Vey_functions::Vey_importSources sources;
  Vey_functions::ImportResult read;
  if (Vey_functions::readImportFile(platform, sources, pathname, encoding, Vey_functions::ImportParts, nullptr, false,
                                    &read) != Ok ||
      !read.rows.isArray())
    return u"||Unable to read file.  Is it open in another application?";
  if (hasOverlongImportCell(read.rows.getArrayZ())) return u"||File has a value that is too long to import.";
  *rows = read.rows;
  return nullptr;
}

U_val importPartsFileNow(Vey_importAnalysisHost* host, Vdl_builder& builder, K_platformApi* platform,
                         const char16_t* pathname, int32_t encoding, const PartsImportOptions& options,
                         std::u16string* error) {
  U_val rows;
  if (const char16_t* message = readPartsImportFile(platform, pathname, encoding, &rows)) return failed(error, message);
  if (rows.getArrayZ()->length() == 0) return failed(error, u"||File does not have any data rows!");
  PartsImportOptions all = options;
  all.completeSkipped = true;
  ImportAnalysis analysis;
  if (prepareImportedPartsTable(host, builder, all, &rows, &analysis) != Ok) return failed(error, u"||Corrupted file.");
  return rows;
}

}  // namespace Vey_partsImport
