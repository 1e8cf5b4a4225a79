// TerminalControl straight on a simulated terminal of this process.
#pragma once

#include "simulated_terminal.h"
#include "terminal_control.h"

namespace termlink::testing {

// Passes each action straight to the simulated terminal's model, choices, fault plan or log, with
// no state of its own beyond the reference. ClearLog sets the point from which CommandBegan
// searches, so it has to come before the command in question.
class SimulatedTerminalControl : public TerminalControl {
public:
    explicit SimulatedTerminalControl(termsim::SimulatedTerminal& terminal) : terminal_(terminal) {}

    bool PutFile(const std::string& name, const Bytes& content) override {
        return terminal_.Model().PutFile(name, content).has_value();
    }
    std::int32_t PutBinnedFile(const std::string& name, const Bytes& content) override {
        const auto stored = terminal_.Model().PutFile(name, content);
        // The delete is tried only once the store has succeeded; a failure of either gives 0. The
        // number comes from the result of the store, as the file has left its name by then.
        if (!stored || !terminal_.Model().DeleteFile(name)) return 0;
        return stored->number;
    }
    bool HoldsFile(const std::string& name, const Bytes& content) override {
        const auto stored = terminal_.Model().FindFile(name);
        return stored && stored->content == content;
    }
    Bytes ReadRecord(std::uint16_t number, std::uint16_t recordSize) override {
        return terminal_.Model().ReadRecord(number, recordSize);
    }
    void SetBlockSize(std::uint16_t bytes) override {
        // Starts from the current choices so that only the block size changes.
        termsim::Choices choices = terminal_.GetChoices();
        choices.blockSize = bytes;
        terminal_.SetChoices(choices);
    }

    bool SetFault(const std::string& clause, std::string* error) override {
        // Parsed before the plan is cleared, so a bad clause leaves the earlier fault in place.
        const auto fault = termsim::ParseFault(clause, error);
        if (!fault) return false;
        terminal_.Faults().Clear();
        terminal_.Faults().Add(*fault);
        return true;
    }
    void ClearFaults() override { terminal_.Faults().Clear(); }
    void ClearLog() override { terminal_.Log().Clear(); }
    bool CommandBegan(char letter) override {
        // For 'E' this looks for " E command: "; the leading space keeps a word that merely ends
        // in the letter from matching.
        const std::string mark = std::string(" ") + letter + " command: ";
        for (const std::string& line : terminal_.Log().Lines()) {
            if (line.find(mark) != std::string::npos) return true;
        }
        return false;
    }

private:
    // Not owned: the terminal must outlive this object.
    termsim::SimulatedTerminal& terminal_;
};

}  // namespace termlink::testing
