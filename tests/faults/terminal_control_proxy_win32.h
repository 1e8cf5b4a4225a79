// The Windows client's side of TerminalControl under wine: each action is a request to the
// native process that serves the terminal, which started the client with pipes as its
// standard input and output (terminal_control_wire.h). One link carries the requests of every
// thread, one at a time, under a slim lock: it never holds a handle, so the client's counts of
// its handles see the library's alone.
#pragma once

#include <doctest.h>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "terminal_control.h"
#include "terminal_control_wire.h"

namespace termlink::testing {

class HostLink {
public:
    HostLink() {
        // Lines end in "\n" both ways.
        _setmode(_fileno(stdin), _O_BINARY);
        _setmode(_fileno(stdout), _O_BINARY);
    }
    HostLink(const HostLink&) = delete;
    HostLink& operator=(const HostLink&) = delete;

    // The host's answer to one request: its words after "ok", or nothing and *error.
    bool Ask(const std::string& request, std::vector<std::string>* values, std::string* error) {
        std::string answer;
        const std::string line = wire::kRequestMark + request + "\n";
        AcquireSRWLockExclusive(&lock_);
        const bool sent = std::fwrite(line.data(), 1, line.size(), stdout) == line.size() &&
                          std::fflush(stdout) == 0;
        const bool answered = sent && ReadLine(&answer);
        ReleaseSRWLockExclusive(&lock_);
        if (!answered) {
            *error = sent ? "the host did not answer" : "the request did not reach the host";
            return false;
        }
        std::vector<std::string> words = wire::Words(answer);
        if (words.empty() || words.front() != "ok") {
            *error =
                "the host answered \"" + answer.substr(0, 200) + "\" to " + request.substr(0, 80);
            return false;
        }
        values->assign(words.begin() + 1, words.end());
        return true;
    }

    // The ports whose terminals the host serves.
    std::vector<std::int32_t> Ports() {
        std::vector<std::string> values;
        std::string error;
        std::vector<std::int32_t> ports;
        if (!Ask("ports", &values, &error)) {
            FAIL_CHECK(error);
            return ports;
        }
        for (const std::string& value : values)
            ports.push_back(std::atoi(value.c_str()));
        return ports;
    }

private:
    static bool ReadLine(std::string* line) {
        line->clear();
        char chunk[4096];
        while (std::fgets(chunk, sizeof chunk, stdin) != nullptr) {
            line->append(chunk);
            if (!line->empty() && line->back() == '\n') {
                line->pop_back();
                return true;
            }
        }
        return false;
    }

    SRWLOCK lock_ = SRWLOCK_INIT;
};

class TerminalControlProxy : public TerminalControl {
public:
    TerminalControlProxy(HostLink& host, std::int32_t port) : host_(host), port_(port) {}

    bool PutFile(const std::string& name, const Bytes& content) override {
        return Value("put " + name + " " + wire::ToHex(content)) == "1";
    }
    std::int32_t PutBinnedFile(const std::string& name, const Bytes& content) override {
        return std::atoi(Value("bin " + name + " " + wire::ToHex(content)).c_str());
    }
    bool HoldsFile(const std::string& name, const Bytes& content) override {
        return Value("holds " + name + " " + wire::ToHex(content)) == "1";
    }
    Bytes ReadRecord(std::uint16_t number, std::uint16_t recordSize) override {
        Bytes record;
        const std::string hex =
            Value("record " + std::to_string(number) + " " + std::to_string(recordSize));
        if (!wire::FromHex(hex, &record)) FAIL_CHECK("the host sent a record as " << hex);
        return record;
    }
    void SetBlockSize(std::uint16_t bytes) override { Value("block " + std::to_string(bytes)); }

    bool SetFault(const std::string& clause, std::string* error) override {
        std::vector<std::string> values;
        return host_.Ask(Request("fault " + clause), &values, error);
    }
    void ClearFaults() override { Value("clear-faults"); }
    void ClearLog() override { Value("clear-log"); }
    bool CommandBegan(char letter) override { return Value(std::string("began ") + letter) == "1"; }

private:
    std::string Request(const std::string& action) const {
        return std::to_string(port_) + " " + action;
    }
    // The first word of the answer (empty when there is none); a failed request fails the test.
    std::string Value(const std::string& action) {
        std::vector<std::string> values;
        std::string error;
        if (!host_.Ask(Request(action), &values, &error)) {
            FAIL_CHECK(error);
            return std::string();
        }
        return values.empty() ? std::string() : values.front();
    }

    HostLink& host_;
    std::int32_t port_;
};

}  // namespace termlink::testing
