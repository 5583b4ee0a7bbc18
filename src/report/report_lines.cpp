#include "report/report_lines.h"

namespace ona::report {

void writeGroupedRecord(const program::Program& program, ReportDevice& device, GroupNames& names,
                        const data::TariffRefRecord& ref, bool newGroup, bool emptyLineFirst,
                        std::string_view product) {
  const auto& slots = ref.tariffCodeSlot;
  const std::string& stateCode = device.pass().area->stateCode;
  // The name of a slot's tariff, and its continuation line (the template with the name
  // alone), kept once made for each three-digit code of the state; a slot of another
  // form is looked up and rendered every time.
  const auto kept = [&](std::string_view slot, int code) __attribute__((always_inline)) {
    return &names.continuations.find(code,
                                     [&] { return names.resolver.tariffName(stateCode, slot); });
  };
  const auto continuation = [&](std::string_view slot, int code) __attribute__((always_inline)) {
    if (code >= 0) {
      device.writeCountedLine(kept(slot, code)->line);
    } else {
      device.writeCountedLine(names.continuations.templ(),
                              {names.resolver.tariffName(stateCode, slot)});
    }
  };
  names.continuations.enterState(stateCode);
  device.startRecord(emptyLineFirst);
  const int first = TariffLines::codeOf(slots[0]);
  if (newGroup) {
    device.writeCountedLine(program.templates.productTariffRow,
                            {product, first >= 0 ? std::string_view(kept(slots[0], first)->name)
                                                 : names.resolver.tariffName(stateCode, slots[0])});
  } else {
    continuation(slots[0], first);
  }
  device.noteReference(ref, 1);
  for (std::size_t k = 1; k < slots.size(); ++k) {
    // Filled: a code of three digits other than 000, or any other slot that reads as a
    // number other than 0.
    const int code = TariffLines::codeOf(slots[k]);
    if (code == 0 || (code < 0 && !data::slotFilled(slots[k]))) break;
    continuation(slots[k], code);
    device.noteReference(ref, k + 1);
  }
}

void writeSlotLines(const program::Program&, ReportDevice& device, lookup::NameResolver& names,
                    const data::TariffRefRecord& ref, const format::Template& row, bool withState,
                    bool counted) {
  const std::string& state = device.pass().area->stateCode;
  for (std::size_t k = 0; k < ref.tariffCodeSlot.size(); ++k) {
    const std::string_view slot = ref.tariffCodeSlot[k];
    if (!data::slotFilled(slot)) return;
    const std::string_view name = names.tariffName(state, slot);
    device.pass().referenceFound = true;
    const auto write = [&](std::initializer_list<std::string_view> items) {
      if (counted) {
        device.writeCountedLine(row, items);
      } else {
        device.writeLine(row, items);
      }
    };
    if (withState) {
      write({state, name});
    } else {
      write({name});
    }
    device.noteReference(ref, k + 1);
  }
}

void writeNoTariffNotice(program::Program& program, ReportDevice& device,
                         const NoTariffNotice& notice) {
  if (device.toScreen()) {
    program.console().moveCursor(15, notice.screenColumn);
    device.writeLine(notice.onScreen);
    return;
  }
  for (int i = 0; i < 4; ++i) device.endLine();
  device.writeLine(notice.onPaper);
}

}  // namespace ona::report
