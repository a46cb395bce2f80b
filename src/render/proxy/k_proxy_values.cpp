// Boxing and unboxing render proxies.
#include "render/proxy/k_proxy_values.h"

#include "render/proxy/k_render_proxy.h"

// Each pair of functions names one exact proxy type to the value's templates, so callers can box
// and unbox with only a forward declaration of the proxy.
U_val valFromBufferProxy(const std::shared_ptr<RenderBufferProxy>& proxy) { return U_val(proxy); }
std::shared_ptr<RenderBufferProxy> bufferProxyFromVal(const U_val& value) {
  return value.getSharedPtrZ<RenderBufferProxy>();
}
U_val valFromTexture2dProxy(const std::shared_ptr<RenderTexture2dProxy>& proxy) { return U_val(proxy); }
std::shared_ptr<RenderTexture2dProxy> texture2dProxyFromVal(const U_val& value) {
  return value.getSharedPtrZ<RenderTexture2dProxy>();
}
