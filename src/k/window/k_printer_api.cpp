// The printer base: its reference count, its object face, and the page sizes
// in points.
#include "k/window/k_printer_api.h"

#include "k/platform/k_platform_api.h"
#include "u/value/u_symbols.h"

int K_printerApi::copyObject(U_map*, void* object, void** newObject, U_objectApi** newApi) {
  if (!newObject || !newApi) return 1;
  ++referenceCount_;
  *newObject = object;
  *newApi = static_cast<U_objectApi*>(this);
  return Ok;
}

// release() may delete this object, so afterwards only the map is touched, through a static call.
// Clearing its pointer keeps the map from reaching a dead printer.
int K_printerApi::releaseObject(U_map* map, void*) {
  release();
  if (map) U_map::setObjectPointer(map, nullptr);
  return Ok;
}

int K_printerApi::objectAttached(U_map*, void*) {
  ++referenceCount_;
  return Ok;
}

void* K_printerApi::queryInterface(U_symbol* interfaceName, U_map*, void*) {
  return interfaceName == S::printerApi.get() ? static_cast<K_printerApi*>(this) : nullptr;
}

K_domApi* K_printerApi::dom() { K_platformApi::pureCall(u"K_printerApi::dom"); }
int K_printerApi::layOut() { return 1; }
int K_printerApi::printToFile(uint8_t**, uint32_t*, U_symbol*, int32_t, int32_t) { return 1; }
double K_printerApi::emToPoints() { K_platformApi::pureCall(u"K_printerApi::emToPoints"); }
int K_printerApi::setEmToPoints(double) { K_platformApi::pureCall(u"K_printerApi::setEmToPoints"); }
K_domPdfCreatorApi* K_printerApi::pdfCreator() { K_platformApi::pureCall(u"K_printerApi::pdfCreator"); }

// The count starts at 1 for the creator. This may destroy the object, so a caller must not use it
// afterwards without another reference.
void K_printerApi::release() {
  if (--referenceCount_ <= 0) delete this;
}

int K_releasePrinter(K_printerApi** printer) {
  if (!printer || !*printer) return 1;
  K_printerApi* p = *printer;
  *printer = nullptr;
  // The caller's pointer is already null here, so it never names a printer being destroyed.
  p->release();
  return Ok;
}

// ---- Page sizes ------------------------------------------------------------------------------

namespace {

// 72 points to the inch and 25.4 millimetres to the inch: 254 mm are 720 points.
constexpr double kPointsPerMillimetre = 72 / 25.4;

struct PageSize {
  double width;
  double height;
};

// Both custom sizes must be positive: kind 3 with 0 x 200 mm falls through to 612 x 792. A valid
// custom size returns before the orientation is looked at.
PageSize pageSize(int32_t paperKind, int32_t orientation, double customWidthMm, double customHeightMm) {
  if (paperKind == 3 && customWidthMm > 0 && customHeightMm > 0)
    return {customWidthMm * kPointsPerMillimetre, customHeightMm * kPointsPerMillimetre};
  double shortSide = paperKind == 2 ? 595.224 : 612;
  double longSide = paperKind == 2 ? 841.824 : 792;
  // Landscape swaps the sides, so A4 becomes 841.824 wide and 595.224 high.
  if (orientation == 2) return {longSide, shortSide};
  return {shortSide, longSide};
}

}  // namespace

double pagePointsWidth(int32_t paperKind, int32_t orientation, double customWidthMm, double customHeightMm) {
  return pageSize(paperKind, orientation, customWidthMm, customHeightMm).width;
}

double pagePointsHeight(int32_t paperKind, int32_t orientation, double customWidthMm, double customHeightMm) {
  return pageSize(paperKind, orientation, customWidthMm, customHeightMm).height;
}
