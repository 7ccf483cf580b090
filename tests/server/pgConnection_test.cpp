// Connecting to something that is not a working PostgreSQL: a server that
// never answers, one that hangs up, one that talks nonsense. Each attempt must
// end by itself, by its deadline at the latest, with the reason.

#include "store/pgConnection.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace frogrank;

namespace {

// A loopback listener that treats each connection as told until it goes.
class FakeDatabase {
public:
    enum class Manner { silent, hangUp, nonsense };

    explicit FakeDatabase(Manner manner) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(listener_, 8);
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this, manner] {
            int conn = accept(listener_, nullptr, nullptr);
            if (conn < 0) return;
            if (manner == Manner::nonsense) {
                const char junk[] = "HTTP/1.1 200 OK\r\n\r\nnot a database\n";
                (void)!write(conn, junk, sizeof junk - 1);
            }
            if (manner != Manner::hangUp)
                while (!done_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            close(conn);
        });
    }
    ~FakeDatabase() {
        done_ = true;
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        thread_.join();
    }
    std::string conninfo() const {
        // libpq's own connect timeout is far beyond the deadline: only the deadline can end a silent wait.
        return "host=127.0.0.1 port=" + std::to_string(port_) + " dbname=x user=x sslmode=disable connect_timeout=60";
    }

private:
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

TEST(PgConnection, connectingToSomethingThatIsNotAWorkingDatabaseEndsWithTheReason) {
    struct Case {
        FakeDatabase::Manner manner;
        const char* reason;
    };
    for (auto c : {Case{FakeDatabase::Manner::silent, "no answer from the database in time"},
                   Case{FakeDatabase::Manner::hangUp, "server closed the connection"},
                   Case{FakeDatabase::Manner::nonsense, "expected authentication request"}}) {
        FakeDatabase fake(c.manner);
        std::string error;
        auto conn = pg::Connection::open(fake.conninfo(), pg::Clock::now() + std::chrono::milliseconds(300), error);
        EXPECT_EQ(conn, nullptr);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

}  // namespace
