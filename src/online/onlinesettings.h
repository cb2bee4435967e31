// Where the online services go and how far they trust the answers: the
// [Online] section of set.ini with environment overrides.
#pragma once

#include "base/result.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

struct OnlineSettings
{
    static const QString kSection; // "Online"

    // The server's base address (http:// or https://, e.g.
    // "https://example.org"); empty: no server, nothing is sent.
    QString serverBase;
    // Ed25519 public key of the releases (32 bytes); empty: no update can
    // be verified, so none is installed.
    QByteArray releaseKey;
    // Transfer timeout of every request, in milliseconds: the longest wait
    // for the next byte.
    int timeoutMs = 30000;
    // [Online] DeadlineMs: the longest a whole request may take (connect,
    // headers and body); 0 in set.ini or unset: four times timeoutMs.
    int deadlineMs = 0;
    // [Online] SyncByteCapMB and SyncPictureCap: what one synchronisation run
    // may download in pictures, in megabytes and in pictures.
    int syncByteCapMb = 64;
    int syncPictureCap = 2000;
    // [Online] IconPage: the web page of icon packs ("Скачать иконки");
    // empty when unset or not an http(s) address.
    QUrl iconPage;
    // Whether the user has been asked once about automatic synchronisation.
    bool autosyncAsked = false;

    // set.ini's [Online] keys ServerBase, ReleaseKey (base64), TimeoutMs,
    // DeadlineMs, SyncByteCapMB, SyncPictureCap, AutosyncAsked;
    // QUILLON_SERVER_BASE and QUILLON_NET_TIMEOUT_MS override. Numbers out of
    // range are clamped.
    // A missing set.ini gives the defaults.
    static OnlineSettings load(const QString &dataFolder);
    // Writes AutosyncAsked into set.ini, keeping every other line.
    static Status saveAutosyncAsked(const QString &dataFolder, bool asked);
    // Writes ServerBase (empty: no server) and TimeoutMs into set.ini,
    // keeping every other line; an address checkedBase refuses is refused
    // with its reason and nothing is written.
    static Status saveServer(const QString &dataFolder, const QString &serverBase, int timeoutMs);
    static constexpr int kMinTimeoutMs = 1000;
    static constexpr int kMaxTimeoutMs = 600000;

    // The built-in release key (base64). Empty until the project publishes
    // its release key; a set.ini key overrides it.
    static const char *const kBuiltInReleaseKey;

    bool hasServer() const { return !serverBase.isEmpty(); }
    // The whole-request limit in force.
    int effectiveDeadlineMs() const;
    qint64 syncByteCap() const { return qint64(syncByteCapMb) * 1024 * 1024; }
    // serverBase + path ("/downloads/..."); path may carry a query.
    QUrl url(const QString &path) const;
    // A ServerBase that was set but refused (why), else empty.
    QString serverProblem;

    // The text shown when no server is set, or why the one set is refused.
    QString noServerText() const;
    // A base address the program accepts: http or https with a host and no
    // user information, query or fragment. Returns it without a trailing "/".
    static Result<QString> checkedBase(const QString &text);
};
