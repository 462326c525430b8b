// A TCP listener on 127.0.0.1, started by a test, that accepts and at once closes every
// connection made to it and counts them: the test shows that a program contacted no host.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

namespace kv_test {

class LoopbackListener
{
public:
    LoopbackListener()
    {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if ( listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
             listen(listener_, 16) != 0 ||
             getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
             pipe2(stop_, O_CLOEXEC) != 0 )
            return;
        port_ = ntohs(address.sin_port);
        // Closing each connection at once lets a client that got through fail quickly
        // instead of waiting for an answer.
        thread_ = std::thread([this] {
            pollfd fds[2] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            while ( poll(fds, 2, -1) >= 0 && !(fds[1].revents & POLLIN) )
                accept_waiting();
        });
    }

    ~LoopbackListener() { stop(); }

    // 0 when the listener could not be set up.
    int port() const { return port_; }
    std::string url(const std::string& scheme, const std::string& path = "/") const
    {
        return scheme + "://127.0.0.1:" + std::to_string(port_) + path;
    }

    // Stops listening and counts every connection made so far, accepted or still waiting.
    int connections()
    {
        stop();
        return count_;
    }

private:
    void accept_waiting()
    {
        int client;
        while ( (client = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0 )
        {
            ++count_;
            close(client);
        }
    }

    void stop()
    {
        if ( thread_.joinable() )
        {
            (void)!write(stop_[1], "x", 1);
            thread_.join();
        }
        if ( listener_ >= 0 )
        {
            accept_waiting();
            close(listener_);
            listener_ = -1;
        }
        for ( int& end : stop_ )
            if ( end >= 0 )
            {
                close(end);
                end = -1;
            }
    }

    int listener_ = -1;
    int stop_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<int> count_{0};
    std::thread thread_;
};

} // namespace kv_test
