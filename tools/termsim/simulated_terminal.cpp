/*
 * Runs one terminal: a thread waits for a command byte, finds its handler and lets it hold the
 * exchange over a TerminalLink until the command ends. The model, fault plan and log belong to the
 * terminal and not to the link, so they last through unplugging, while each run of Serve builds a
 * fresh link.
 */
#include "simulated_terminal.h"

#include "commands.h"
#include "terminal_link.h"

namespace termlink::termsim {

// The path is copied out of the channel so that it is still known while the terminal is unplugged
// and has no channel.
SimulatedTerminal::SimulatedTerminal(std::unique_ptr<termlink::testing::PeerChannel> channel,
                                     bool serial, std::string name, int index,
                                     const TerminalOptions& options)
    : channel_(std::move(channel)),
      devicePath_(channel_->DevicePath()),
      serial_(serial),
      name_(std::move(name)),
      model_(options.clock, index),
      choices_(options.choices) {
    for (const auto& fault : options.faults)
        faults_.Add(fault);
}

std::unique_ptr<SimulatedTerminal> SimulatedTerminal::Start(
    std::unique_ptr<termlink::testing::PeerChannel> channel, bool serial, std::string name,
    int index, const TerminalOptions& options, std::string* error) {
    std::unique_ptr<SimulatedTerminal> terminal(
        new SimulatedTerminal(std::move(channel), serial, std::move(name), index, options));
    // The store is attached before the thread starts, so no command meets a half-seeded model.
    if (!options.storeFolder.empty()) {
        *error = terminal->model_.AttachStoreFolder(options.storeFolder);
        if (!error->empty()) return nullptr;
    }
    terminal->thread_ = std::thread([raw = terminal.get()] { raw->Serve(); });
    return terminal;
}

SimulatedTerminal::~SimulatedTerminal() { Stop(); }

// May be called repeatedly, as the join is skipped once the thread has been joined. The channel
// stays open.
void SimulatedTerminal::Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

Choices SimulatedTerminal::GetChoices() const {
    std::lock_guard<std::mutex> lock(choicesMutex_);
    return choices_;
}

void SimulatedTerminal::SetChoices(const Choices& choices) {
    std::lock_guard<std::mutex> lock(choicesMutex_);
    choices_ = choices;
}

void SimulatedTerminal::Serve() {
    TerminalLink link(*channel_, serial_, faults_, log_, stop_, name_);
    while (!stop_) {
        const auto byte = link.NextIdleByte(100);
        if (!byte) continue;
        // A copy is taken for each command, so a change made by SetChoices in the middle of an
        // exchange cannot mix two settings.
        const Choices choices = GetChoices();
        // On a serial link this byte is the handshake, answered by echoing it, and it never
        // reaches the command table.
        if (serial_ && *byte == 'C') {
            link.BeginCommand('C', choices);
            link.Reply(AnswerStep::Echo, {'C'});
            link.EndCommand();
            continue;
        }
        const CommandHandler handler = FindCommand(*byte);
        if (handler == nullptr) {
            log_.Add(name_ + " ignored byte " + HexText(&*byte, 1));
            continue;
        }
        link.BeginCommand(static_cast<char>(*byte), choices);
        link.Note(std::string("command: ") + CommandName(*byte));
        CommandContext context{*byte, link, model_, choices};
        handler(context);
        link.EndCommand();
    }
}

}  // namespace termlink::termsim
