#include "toolkit/shell.h"

#include <QDesktopServices>
#include <utility>

namespace {
TShellOpener& Opener() {
  static TShellOpener opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  return opener;
}
}  // namespace

bool ShellOpen(const std::string& target) {
  // A path is made a file address whole, from its bytes: '#', '?' or blanks in a folder name stay
  // part of it, and a name that is not UTF-8 still leads to its file.
  if (!target.empty() && target.front() == '/')
    return Opener()(QUrl::fromEncoded("file://" + QByteArray::fromStdString(target).toPercentEncoding("/")));
  return Opener()(QUrl(QString::fromStdString(target)));
}

TShellOpener SetShellOpener(TShellOpener opener) { return std::exchange(Opener(), std::move(opener)); }
