// The bare dialog the start bench measures the console against: the
// console's kinds of widgets, about as many, nothing behind them.
#pragma once

class QDialog;

namespace zelvan::bench {

QDialog* BareDialog();

}  // namespace zelvan::bench
