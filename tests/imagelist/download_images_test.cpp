// Downloading images from a local web server: naming, redirects, limits and refusals.
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

#include "encoders.h"
#include "imagelist/download_images.h"

namespace lumora {
namespace {

// One canned reply per route. With Stall set, the server reads the request and never writes, so
// only the client's timeout ends it.
struct Response {
  QByteArray Status = "200 OK";
  QByteArray Headers;
  QByteArray Body;
  bool Stall = false;  // never answer
};

// A minimal HTTP/1.1 server on 127.0.0.1 answering from a table of paths.
class LocalServer {
 public:
  // Listens on a free loopback port. Each accepted socket answers on readyRead and is deleted once
  // it disconnects.
  LocalServer() {
    EXPECT_TRUE(Server.listen(QHostAddress::LocalHost));
    QObject::connect(&Server, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* Socket = Server.nextPendingConnection()) {
        QObject::connect(Socket, &QTcpSocket::readyRead, [this, Socket] { Answer(Socket); });
        QObject::connect(Socket, &QTcpSocket::disconnected, Socket, &QObject::deleteLater);
      }
    });
  }
  QString Url(const QString& Path) const {
    return QString("http://127.0.0.1:%1%2").arg(Server.serverPort()).arg(Path);
  }
  std::map<QByteArray, Response> Routes;

 private:
  void Answer(QTcpSocket* Socket) {
    // Bytes are collected per socket until the blank line that ends the headers arrives, since a
    // request can come in over several reads.
    Pending[Socket] += Socket->readAll();
    if (!Pending[Socket].contains("\r\n\r\n")) return;
    // Routed by path; a query string does not change what is served.
    const QByteArray Path = Pending[Socket].split(' ').value(1).split('?').value(0);
    Pending.erase(Socket);
    const auto Found = Routes.find(Path);
    const Response R =
        Found != Routes.end() ? Found->second : Response{"404 Not Found", "", "", false};
    if (R.Stall) return;
    Socket->write("HTTP/1.1 " + R.Status + "\r\n" + R.Headers);
    // A Content-Length is added only when the route sets none. This lets /huge.jpg announce far
    // more bytes than it sends.
    if (!R.Headers.contains("Content-Length"))
      Socket->write("Content-Length: " + QByteArray::number(R.Body.size()) + "\r\n");
    // Connection: close and the disconnect after the body mark the end of every reply.
    Socket->write("Connection: close\r\n\r\n" + R.Body);
    Socket->disconnectFromHost();
  }
  QTcpServer Server;
  std::map<QTcpSocket*, QByteArray> Pending;
};

// Records the texts given to Begin and counts Step calls; it never asks to cancel.
class QuietProgress final : public TListProgress {
 public:
  void Begin(const QString& Text, int) override { Texts << Text; }
  void Hide() override {}
  void Step() override { ++Steps; }
  bool IsCancel() override { return false; }
  void End() override {}
  QStringList Texts;
  int Steps = 0;
};

class DownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One small JPEG body is served under two paths and compared against the saved bytes.
    Jpeg = testing::encodeJpeg(testing::quadrants(16, 12));
    Server.Routes["/photo.jpg"] = {"200 OK", "", Jpeg};
    Server.Routes["/q/photo.jpg"] = {"200 OK", "", Jpeg};
  }
  QString Folder() const { return Dir.filePath("downloads"); }
  QByteArray Read(const QString& Path) const {
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
  }

  QTemporaryDir Dir;
  LocalServer Server;
  QByteArray Jpeg;
  QuietProgress Progress;
};

TEST_F(DownloadTest, SavesUnderTheLastPathElementMadeUnique) {
  QDir().mkpath(Folder());
  // With photo.jpg and photo_001.jpg already there, both downloads, which are named photo.jpg
  // since the query is ignored, get _002 and _003 in the order they were asked for.
  QFile(Folder() + "/photo.jpg").open(QIODevice::WriteOnly);
  QFile(Folder() + "/photo_001.jpg").open(QIODevice::WriteOnly);
  const TDownloadResult R = DownloadImages(
      {Server.Url("/photo.jpg"), Server.Url("/q/photo.jpg?size=big")}, Folder(), Progress);
  EXPECT_EQ(R.Saved, QStringList({Folder() + "/photo_002.jpg", Folder() + "/photo_003.jpg"}));
  EXPECT_TRUE(R.Failed.isEmpty());
  EXPECT_EQ(Read(Folder() + "/photo_002.jpg"), Jpeg);
  EXPECT_EQ(Progress.Texts, QStringList({"Downloading..."}));
  EXPECT_EQ(Progress.Steps, 2);
}

TEST_F(DownloadTest, FollowsRedirectsWithinTheLimit) {
  // /go redirects once and is saved. /loop redirects to itself without end, so it is expected
  // among the failures.
  Server.Routes["/go"] = {"302 Found", "Location: /photo.jpg\r\n", ""};
  Server.Routes["/loop"] = {"302 Found", "Location: /loop\r\n", ""};
  const TDownloadResult R =
      DownloadImages({Server.Url("/go"), Server.Url("/loop")}, Folder(), Progress);
  // The name comes from the address asked for, the format from the content.
  EXPECT_EQ(R.Saved, QStringList({Folder() + "/go.jpg"}));
  EXPECT_EQ(R.Failed, QStringList({Server.Url("/loop")}));
}

TEST_F(DownloadTest, RefusesWhatIsNotASafeImage) {
  Server.Routes["/page.jpg"] = {"200 OK", "", "<html>not an image</html>"};
  // Each address fails differently: HTML under a .jpg name, an announced length above MaxBytes, no
  // reply within TimeoutMs, a 404, and the file, ftp and unparsable addresses.
  Server.Routes["/huge.jpg"] = {"200 OK", "Content-Length: 999999999\r\n", Jpeg};
  Server.Routes["/stall.jpg"] = {"200 OK", "", "", true};
  TDownloadLimits Limits;
  Limits.TimeoutMs = 300;
  Limits.MaxBytes = 100000;
  const QStringList Urls = {Server.Url("/page.jpg"),
                            Server.Url("/huge.jpg"),
                            Server.Url("/stall.jpg"),
                            Server.Url("/missing.jpg"),
                            "file:///etc/passwd",
                            "ftp://127.0.0.1/a.jpg",
                            "not a url"};
  const TDownloadResult R = DownloadImages(Urls, Folder(), Progress, Limits);
  EXPECT_TRUE(R.Saved.isEmpty());
  EXPECT_EQ(R.Failed, Urls);
  // No partly written or hidden file may remain after the refusals.
  EXPECT_TRUE(QDir(Folder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(DownloadTest, NamesCannotLeaveTheFolder) {
  // The encoded %2F separators must not become folders when decoded. A path ending in / has no
  // last element, so the fallback name image.jpg is expected.
  Server.Routes["/a/..%2F..%2Fescape.jpg"] = {"200 OK", "", Jpeg};
  Server.Routes["/dir/"] = {"200 OK", "", Jpeg};
  const TDownloadResult R = DownloadImages(
      {Server.Url("/a/..%2F..%2Fescape.jpg"), Server.Url("/dir/")}, Folder(), Progress);
  ASSERT_EQ(R.Saved.size(), 2);
  for (const QString& Path : R.Saved)
    EXPECT_EQ(QFileInfo(Path).absolutePath(), QDir(Folder()).absolutePath()) << Path.toStdString();
  EXPECT_EQ(QFileInfo(R.Saved[1]).fileName(), "image.jpg");
}

TEST(DownloadFileName, KeepsAMatchingExtensionAndReplacesAWrongOne) {
  const QStringList Jpeg = {"jpg", "jpeg", "jpe"};
  // A matching extension is kept in lower case, and a wrong or missing one becomes jpg. A bare ..
  // falls back to image. The < and > become underscores, and a leading dot is dropped.
  const std::pair<const char*, const char*> Cases[] = {
      {"http://x/photo.JPEG", "photo.jpeg"},
      {"http://x/photo.png", "photo.jpg"},  // JPEG content under a PNG name
      {"http://x/photo", "photo.jpg"},
      {"http://x/..", "image.jpg"},
      {"http://x/a%3Cb%3E.jpg", "a_b_.jpg"},
      {"http://x/.hidden.jpg", "hidden.jpg"},
  };
  for (const auto& [Url, Name] : Cases)
    EXPECT_EQ(DownloadFileName(QUrl(Url), "jpg", Jpeg), Name) << Url;
}

}  // namespace
}  // namespace lumora
