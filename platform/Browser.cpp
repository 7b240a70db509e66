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
  // Web pages only: another scheme hands a local file or another program to
  // whatever the desktop has for it, and the address comes from a settings file.
  const QString scheme = url.scheme();  // lower case once parsed
  if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) return false;
  if (Handler()) {
    Handler()(address);
    return true;
  }
  return QDesktopServices::openUrl(url);
}

}  // namespace platform
