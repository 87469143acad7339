// Signs the development account in on the development backend at BASE_URL and stores the token in the
// keyring through the program's own token storage, so the program starts signed in:
//   quorvel-dev-sign-in http://127.0.0.1:PORT/
// Only a loopback backend is accepted: the development account has no business elsewhere.
#include "DevServer.h"
#include "base/async/TaskHandle.h"
#include "core/api/DeviceIdentifier.h"
#include "core/api/QuorvelAPI.h"
#include "platform/linux/KeychainTokenStorage.h"

#include <QCoreApplication>
#include <QHostAddress>

#include <cstdio>

using namespace quorvel;

namespace {

QCoro::Task<void> signIn(QUrl base)
{
    try {
        const devserver::DevAccount developer = devserver::DevServer::defaultAccount();
        const QuorvelAPI api(QuorvelAPI::sharedSession(), {base});
        QCoro::Task<QuorvelAPI::Login> login = api.login(developer.email, developer.password, deviceID());
        const QuorvelAPI::Login answer = co_await login;
        KeychainTokenStorage storage;
        QCoro::Task<void> writing = storage.write(answer.token);
        co_await writing;
        std::printf("Signed in as %s; the token is in the keyring\n", qPrintable(answer.email));
        QCoreApplication::exit(0);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "quorvel-dev-sign-in: %s\n", error.what());
        QCoreApplication::exit(1);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QUrl base(argc == 2 ? QString::fromLocal8Bit(argv[1]) : QString());
    if (!base.isValid() || base.scheme() != u"http" || !QHostAddress(base.host()).isLoopback()) {
        std::fprintf(stderr, "usage: quorvel-dev-sign-in http://127.0.0.1:PORT/ (the development backend)\n");
        return 2;
    }
    spawnDetached([base] { return signIn(base); });
    return app.exec();
}
