// A Windows program run under wine (tests/wine/wine-exec.sh) with pipes as its standard input
// and output, the rest of this process's descriptors closed for it. Each line it writes is
// handed to the caller, whose answer, if any, goes back as a line on its input. The program is
// killed and reaped if it still runs when this goes.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "posix_fd.h"

extern char** environ;

namespace termlink::testing {

class WineClientProcess {
public:
    using LineHandler = std::function<std::optional<std::string>(const std::string& line)>;

    // Starts `program` through the script; nullptr and *error when it cannot start.
    static std::unique_ptr<WineClientProcess> Start(const std::string& script,
                                                    const std::string& program,
                                                    std::string* error) {
        int input[2];
        int output[2];
        if (pipe2(input, O_CLOEXEC) != 0) return Failed("pipe", error);
        UniqueFd inputRead(input[0]);
        UniqueFd inputWrite(input[1]);
        if (pipe2(output, O_CLOEXEC) != 0) return Failed("pipe", error);
        UniqueFd outputRead(output[0]);
        UniqueFd outputWrite(output[1]);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, inputRead.Get(), 0);
        posix_spawn_file_actions_adddup2(&actions, outputWrite.Get(), 1);
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
        std::string scriptArgument = script;
        std::string programArgument = program;
        char* argv[] = {scriptArgument.data(), programArgument.data(), nullptr};
        pid_t pid = -1;
        const int status = posix_spawn(&pid, script.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (status != 0) {
            *error = "cannot start " + script + ": " + std::strerror(status);
            return nullptr;
        }
        return std::unique_ptr<WineClientProcess>(
            new WineClientProcess(pid, std::move(inputWrite), std::move(outputRead)));
    }

    ~WineClientProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            Reap(0);
        }
    }
    WineClientProcess(const WineClientProcess&) = delete;
    WineClientProcess& operator=(const WineClientProcess&) = delete;

    // Hands each output line (without its end) to `handler` until the program has ended; its
    // exit code, or -1 when it did not exit by itself.
    int Serve(const LineHandler& handler) {
        // A program gone before its answer must fail the test, not end this process.
        BlockedBrokenPipe blocked;
        std::string pending;
        char chunk[65536];
        while (true) {
            pollfd ready{output_.Get(), POLLIN, 0};
            const int polled = ::poll(&ready, 1, 1000);
            if (polled < 0 && errno == EINTR) continue;
            if (polled == 0) {
                // Ended, though a helper of wine may still hold its output open.
                if (Reap(WNOHANG)) break;
                continue;
            }
            const ssize_t got = ::read(output_.Get(), chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            pending.append(chunk, static_cast<std::size_t>(got));
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                if (const auto answer = handler(line)) Write(*answer + "\n");
            }
        }
        if (!pending.empty()) handler(pending);
        input_.Reset();
        Reap(0);
        return exitCode_;
    }

private:
    WineClientProcess(pid_t pid, UniqueFd input, UniqueFd output)
        : pid_(pid), input_(std::move(input)), output_(std::move(output)) {}

    static std::unique_ptr<WineClientProcess> Failed(const char* what, std::string* error) {
        *error = std::string(what) + ": " + std::strerror(errno);
        return nullptr;
    }

    // true once the program has ended (its exit code kept).
    bool Reap(int options) {
        if (pid_ <= 0) return true;
        int status = 0;
        pid_t reaped;
        do {
            reaped = ::waitpid(pid_, &status, options);
        } while (reaped < 0 && errno == EINTR);
        if (reaped == 0) return false;
        exitCode_ = reaped == pid_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        pid_ = -1;
        return true;
    }

    void Write(const std::string& text) {
        std::size_t done = 0;
        while (done < text.size() && input_.Valid()) {
            const ssize_t wrote = ::write(input_.Get(), text.data() + done, text.size() - done);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) return;  // the program has gone; Serve sees its end
            done += static_cast<std::size_t>(wrote);
        }
    }

    // SIGPIPE held back on this thread while it lives, and any raised meanwhile dropped.
    class BlockedBrokenPipe {
    public:
        BlockedBrokenPipe() {
            sigemptyset(&pipe_);
            sigaddset(&pipe_, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipe_, &before_);
        }
        ~BlockedBrokenPipe() {
            const timespec none{0, 0};
            while (sigtimedwait(&pipe_, nullptr, &none) == SIGPIPE) {}
            pthread_sigmask(SIG_SETMASK, &before_, nullptr);
        }
        BlockedBrokenPipe(const BlockedBrokenPipe&) = delete;
        BlockedBrokenPipe& operator=(const BlockedBrokenPipe&) = delete;

    private:
        sigset_t pipe_;
        sigset_t before_;
    };

    pid_t pid_;
    UniqueFd input_;
    UniqueFd output_;
    int exitCode_ = -1;
};

}  // namespace termlink::testing
