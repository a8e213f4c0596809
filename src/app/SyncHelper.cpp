/*
 * Derives the helper's place from this process's own binary and then replaces the process image
 * with it. The first runnable candidate wins, so the order of the list is the order of preference.
 */
#include "app/SyncHelper.h"

#include "core/AppInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

const QString helperName = QStringLiteral("ramong-sync");

bool runnable(const QString& path)
{
    // Folders carry the execute bit too, so that test alone would accept one.
    const QFileInfo file(path);
    return file.isFile() && file.isExecutable();
}

} // namespace

namespace SyncHelper {

QString find()
{
    // The binary this process runs, links resolved: beside it in a build tree or a copied
    // folder, else ../libexec/ramong of its prefix (/usr, ~/.local).
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    QStringList candidates;
    if (!self.isEmpty()) {
        const QDir dir = QFileInfo(self).dir();
        // For /usr/bin/ramong this gives /usr/bin/ramong-sync, then
        // /usr/libexec/ramong/ramong-sync.
        candidates << dir.filePath(helperName)
                   << QDir::cleanPath(dir.filePath(QStringLiteral("../libexec/ramong/")) + u'/' +
                                      helperName);
    }
    // Fixed at build time, so it still works when the link in /proc cannot be resolved.
    candidates << QStringLiteral(RUK_LIBEXEC_DIR "/ramong/") + helperName;
    for (const QString& path : candidates)
        if (runnable(path))
            return path;
    return {};
}

int exec(const QStringList& arguments)
{
    const QString path = find();
    if (path.isEmpty()) {
        std::fputs("ramong: 동기화 도구(ramong-sync)가 설치되어 있지 않아요. 라몽을 다시 "
                   "설치해 주세요.\n",
                   stderr);
        return 1;
    }
    QList<QByteArray> words{QFile::encodeName(path), QByteArrayLiteral("--data"),
                            QFile::encodeName(AppInfo::ensureDataDir())};
    for (const QString& argument : arguments)
        words.append(argument.toLocal8Bit());
    std::vector<char*> argv;
    // The pointers lead into the arrays of `words`, which must stay alive and unchanged until
    // execv.
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    // Text still buffered would vanish with the old process image.
    std::fflush(stdout);
    ::execv(argv.front(), argv.data());
    // Reached only when execv failed, since on success it does not return.
    std::fprintf(stderr, "ramong: 동기화 도구(%s)를 실행하지 못했어요: %s\n", argv.front(),
                 std::strerror(errno));
    return 1;
}

} // namespace SyncHelper
