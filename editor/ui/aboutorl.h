// The About window, and the facts about the running system that it reports.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

namespace corvane {

class ResourceWindow;

struct SystemFacts {
    bool EnhancedMode = false;  // runs in the processor's protected, paged mode
    bool Coprocessor = false;   // has a floating-point unit
    std::uint64_t FreeBytes = 0;
};

// This system: always protected mode; a floating-point unit where the processor has one; the
// memory available to programs.
SystemFacts ReadSystemFacts();

QString ModeText(const SystemFacts& facts);         // "386 Enhanced Mode" or "Standard Mode"
QString CoprocessorText(const SystemFacts& facts);  // "Present" or "None"
QString FreeMemoryText(const SystemFacts& facts);   // " 1234 Kb"

class AboutWindow : public QDialog {
    Q_OBJECT

  public:
    AboutWindow(const ResourceWindow& resources, const SystemFacts& facts,
                QWidget* parent = nullptr);
};

}  // namespace corvane
