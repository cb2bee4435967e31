// Where the online services go and how far they trust the answers: the
// [Online] section of set.ini with environment overrides.
#pragma once

#include "base/result.h"
#include "base/setinitable.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

// The keys, their ranges and defaults are those of set.ini's table.
struct OnlineSettings
{
    // The server's base address (http:// or https://, e.g.
    // "https://example.org"); empty: no server, nothing is sent.
    QString serverBase;
    // Ed25519 public key of the releases (32 bytes); empty: no update can
    // be verified, so none is installed.
    QByteArray releaseKey;
    // Transfer timeout of every request, in milliseconds: the longest wait
    // for the next byte.
    int timeoutMs = setini::defaultNumber(setini::Key::TimeoutMs);
    // The longest a whole request may take (connect, headers and body); 0:
    // four times timeoutMs.
    int deadlineMs = setini::defaultNumber(setini::Key::DeadlineMs);
    // What one synchronisation run may download in pictures, in megabytes
    // and in pictures.
    int syncByteCapMb = setini::defaultNumber(setini::Key::SyncByteCapMb);
    int syncPictureCap = setini::defaultNumber(setini::Key::SyncPictureCap);
    // The web page of icon packs ("Скачать иконки"); empty when unset or not
    // an http(s) address.
    QUrl iconPage;
    // Whether the user has been asked once about automatic synchronisation.
    bool autosyncAsked = false;

    // set.ini's online keys; QUILLON_SERVER_BASE and QUILLON_NET_TIMEOUT_MS
    // override. Numbers out of range are clamped, a number that is no number
    // takes its default. A missing set.ini gives the defaults.
    static OnlineSettings load(const QString &dataFolder);
    // Writes whether the user was asked into set.ini, keeping every other line.
    static Status saveAutosyncAsked(const QString &dataFolder, bool asked);
    // Writes the server address (empty: no server) and the timeout
    // (clamped) into set.ini, keeping every other line; an address
    // checkedBase refuses is refused with its reason and nothing is written.
    static Status saveServer(const QString &dataFolder, const QString &serverBase, int timeoutMs);
    static constexpr int kMinTimeoutMs = setini::entry(setini::Key::TimeoutMs).minimum;
    static constexpr int kMaxTimeoutMs = setini::entry(setini::Key::TimeoutMs).maximum;

    // The built-in release key (base64). Empty until the project publishes
    // its release key; a set.ini key overrides it.
    static const char *const kBuiltInReleaseKey;

    bool hasServer() const { return !serverBase.isEmpty(); }
    // The whole-request limit in force.
    int effectiveDeadlineMs() const;
    qint64 syncByteCap() const { return qint64(syncByteCapMb) * 1024 * 1024; }
    // serverBase + path ("/downloads/..."); path may carry a query.
    QUrl url(const QString &path) const;
    // Why a server address that was set is refused, else empty.
    Message serverProblem;

    // Why nothing can be sent: no server set, or the one set is refused.
    Message noServerMessage() const;
    // The same in English, for the callers that still pass plain text on.
    QString noServerText() const;
    // A base address the program accepts: http or https with a host and no
    // user information, query or fragment. Returns it without a trailing "/".
    static Result<QString> checkedBase(const QString &text);
    // A web page the program may open: http or https with a host (never a
    // local file, a program or a script address); invalid when refused.
    static QUrl checkedPage(const QString &text);
};
