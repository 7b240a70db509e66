#include "platform/Browser.h"

#include <QDesktopServices>
#include <QUrl>

namespace platform {

namespace {
WebPageHandler& Handler() {
  static WebPageHandler handler;
  return handler;
}
}  // namespace

void SetWebPageHandler(WebPageHandler handler) { Handler() = std::move(handler); }

bool OpenWebPage(const std::string& address) {
  if (address.empty()) return false;
  const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  if (!url.isValid() || url.scheme().isEmpty()) return false;
  if (Handler()) {
    Handler()(address);
    return true;
  }
  return QDesktopServices::openUrl(url);
}

}  // namespace platform
