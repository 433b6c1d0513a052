#include "platform/net/UrlSplit.h"

#include <gtest/gtest.h>

// Readable failure messages for Qt strings.
static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

using namespace platform;

TEST(UrlSplit, SplitsServiceServerObjectAndPort)
{
    const struct
    {
        const char* url;
        uint32_t service;
        const char* server;
        const char* object;
        uint16_t port;
    } cases[] = {
        {"http://example.com/index.html", AFX_INET_SERVICE_HTTP, "example.com", "/index.html", 80},
        {"https://example.com/a/b?c=1&d=2", AFX_INET_SERVICE_HTTPS, "example.com", "/a/b?c=1&d=2", 443},
        {"ftp://files.example.com/pub/file.txt", AFX_INET_SERVICE_FTP, "files.example.com", "/pub/file.txt",
         21},
        {"http://10.0.0.7:8080/x", AFX_INET_SERVICE_HTTP, "10.0.0.7", "/x", 8080},
        {"https://example.com:8443/", AFX_INET_SERVICE_HTTPS, "example.com", "/", 8443},
        {"ftp://example.com:2121/", AFX_INET_SERVICE_FTP, "example.com", "/", 2121},
        {"http://example.com:65535/", AFX_INET_SERVICE_HTTP, "example.com", "/", 65535},
        // User and password are not part of the server.
        {"http://user:secret@example.com:8080/x", AFX_INET_SERVICE_HTTP, "example.com", "/x", 8080},
        {"ftp://anonymous@ftp.example.org/pub/", AFX_INET_SERVICE_FTP, "ftp.example.org", "/pub/", 21},
        {"https://user:pw@example.com/", AFX_INET_SERVICE_HTTPS, "example.com", "/", 443},
        // IPv6 addresses in brackets, with and without a port.
        {"http://[::1]:8080/status", AFX_INET_SERVICE_HTTP, "::1", "/status", 8080},
        {"https://[fe80::1]/", AFX_INET_SERVICE_HTTPS, "fe80::1", "/", 443},
        {"http://[2001:db8::7]", AFX_INET_SERVICE_HTTP, "2001:db8::7", "/", 80},
        // No path: the object is "/".
        {"http://example.com", AFX_INET_SERVICE_HTTP, "example.com", "/", 80},
        {"https://example.com:444", AFX_INET_SERVICE_HTTPS, "example.com", "/", 444},
        {"ftp://10.1.2.3", AFX_INET_SERVICE_FTP, "10.1.2.3", "/", 21},
        // The scheme is not case-sensitive.
        {"HTTP://Example.COM/Path", AFX_INET_SERVICE_HTTP, "Example.COM", "/Path", 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        uint32_t service = 0;
        QString server = QStringLiteral("stale");
        QString object = QStringLiteral("stale");
        uint16_t port = 1;
        ASSERT_TRUE(AfxParseURL(QString::fromUtf8(c.url), service, server, object, port));
        EXPECT_EQ(service, c.service);
        EXPECT_EQ(server, QString::fromUtf8(c.server));
        EXPECT_EQ(object, QString::fromUtf8(c.object));
        EXPECT_EQ(port, c.port);
    }
}

TEST(UrlSplit, RefusesTextsThatAreNoUrl)
{
    const char* cases[] = {
        "",
        "example.com/index.html",
        "www.example.com",
        "10.0.0.7:8080",
        "garbage",
        "%$#@!",
        "://example.com/",
        "http://",
        "http:///path",
        "http://user@/x",
        "http://example.com:65536/",
        "http://example.com:99999/",
        "https://[::1]:70000/",
        "http://example.com:port/",
        "http://[::1/",
    };
    for (const char* url : cases) {
        SCOPED_TRACE(url);
        uint32_t service = AFX_INET_SERVICE_HTTP;
        QString server = QStringLiteral("stale");
        QString object = QStringLiteral("stale");
        uint16_t port = 1;
        EXPECT_FALSE(AfxParseURL(QString::fromUtf8(url), service, server, object, port));
        // Nothing of an earlier URL is left behind.
        EXPECT_EQ(service, uint32_t(AFX_INET_SERVICE_UNK));
        EXPECT_TRUE(server.isEmpty());
        EXPECT_TRUE(object.isEmpty());
        EXPECT_EQ(port, 0);
    }
}
