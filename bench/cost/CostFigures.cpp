/*
 * Turns each round's raw runs into rates, shares and costs a transaction as the round is added,
 * and prints only medians over the stored results. From() does the arithmetic for one round;
 * Print() picks fields through member pointers, so one loop serves both modes.
 */
#include "CostFigures.h"

#include <algorithm>
#include <cstdio>

namespace zelvan::bench {

namespace {

// A divisor of zero or less gives 0 here and in Rate(), so an empty run prints as 0 instead of inf
// or nan.
double PerTx(double ms, double tx) { return tx > 0 ? ms / tx : 0; }
double Rate(double tx, double wallMs) { return wallMs > 0 ? tx * 1000.0 / wallMs : 0; }

// Takes its own copy, since sorting reorders it. An even count averages the middle two: 1, 2, 4, 9
// gives 3.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  if (v.empty()) return 0;
  const size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

}  // namespace

// The CLI's start and exit come off its runs: a run of N cycles less a run of
// one gives the cost of N - 1 cycles alone, and that one-cycle run less its
// six transactions gives the start and exit.
CostFigures::Derived CostFigures::From(const Round& r) {
  Derived d{};
  d.windowFastMs = PerTx(r.windowFast.cpuMs, r.windowFast.transactions);
  d.windowFastShare = 100.0 * PerTx(r.windowFast.cpuMs, r.windowFast.wallMs);
  d.windowFastRate = Rate(r.windowFast.transactions, r.windowFast.wallMs);
  // With 38 cycles against one, 228 - 6 leaves 222 transactions that carry no start or exit.
  const double steadyTx = static_cast<double>(r.cliFast.transactions - r.cliOne.transactions);
  d.cliFastMs = PerTx(r.cliFast.cpuMs - r.cliOne.cpuMs, steadyTx);
  d.cliFastRate = Rate(steadyTx, r.cliFast.wallMs - r.cliOne.wallMs);
  // ms a transaction times transactions a second is CPU ms per second, and a tenth of that is per
  // cent: 2 ms at 28 a second is 56 ms, or 5.6 %.
  d.cliFastShare = d.cliFastMs * d.cliFastRate / 10.0;
  // A one-cycle run of 20 ms at 0.5 ms a transaction leaves 20 - 6 * 0.5 = 17 ms. Noise could push
  // the difference below zero, hence the floor. It must follow cliFastMs, which it uses.
  d.cliStartMs = std::max(0.0, r.cliOne.cpuMs - d.cliFastMs * static_cast<double>(r.cliOne.transactions));
  d.masterRate = Rate(r.master.transactions, r.master.wallMs);
  d.windowFixedMs = PerTx(r.windowFixed.cpuMs, r.windowFixed.transactions);
  d.windowFixedShare = 100.0 * PerTx(r.windowFixed.cpuMs, r.windowFixed.wallMs);
  d.windowFixedRate = Rate(r.windowFixed.transactions, r.windowFixed.wallMs);
  // The start cost comes from the fast runs of the same round and is taken off once, as this is a
  // single process.
  d.cliFixedMs = PerTx(r.cliFixed.cpuMs - d.cliStartMs, r.cliFixed.transactions);
  d.cliFixedRate = Rate(r.cliFixed.transactions, r.cliFixed.wallMs);
  d.cliFixedShare = d.cliFixedMs * d.cliFixedRate / 10.0;
  d.windowIdleShare = 100.0 * PerTx(r.windowIdle.cpuMs, r.windowIdle.wallMs);
  return d;
}

void CostFigures::Add(const Round& round) { rounds_.push_back(From(round)); }

void CostFigures::Print() const {
  const auto median = [this](double Derived::*field) {
    std::vector<double> v;
    for (const Derived& d : rounds_) v.push_back(d.*field);
    return Median(v);
  };
  // The ratio of each round, then their range beside the ratio of the medians.
  const auto ratios = [this](double Derived::*a, double Derived::*b, double& low, double& high) {
    low = 1e300, high = 0;
    // A round whose divisor is not positive is left out of the range.
    for (const Derived& d : rounds_)
      if (d.*b > 0) low = std::min(low, d.*a / d.*b), high = std::max(high, d.*a / d.*b);
  };
  const struct {
    const char* name;
    double Derived::*windowMs, Derived::*windowShare, Derived::*windowRate;
    double Derived::*cliMs, Derived::*cliShare, Derived::*cliRate;
  } modes[] = {{"fast mode", &Derived::windowFastMs, &Derived::windowFastShare, &Derived::windowFastRate,
                &Derived::cliFastMs, &Derived::cliFastShare, &Derived::cliFastRate},
               {"fixed wait", &Derived::windowFixedMs, &Derived::windowFixedShare, &Derived::windowFixedRate,
                &Derived::cliFixedMs, &Derived::cliFixedShare, &Derived::cliFixedRate}};
  std::printf("  %-11s %-38s %-38s %s\n", "", "window (whole process)", "zelvan-cli (whole process)",
              "window / CLI a transaction");
  for (const auto& m : modes) {
    double low = 0, high = 0;
    ratios(m.windowMs, m.cliMs, low, high);
    const double cli = median(m.cliMs);
    std::printf("  %-11s %6.3f ms/tx %6.3f %% %7.1f tx/s    %6.3f ms/tx %6.3f %% %7.1f tx/s    "
                "%5.2f x (rounds %.2f-%.2f; goal at most 2 x)\n",
                m.name, median(m.windowMs), median(m.windowShare), median(m.windowRate), cli, median(m.cliShare),
                median(m.cliRate), cli > 0 ? median(m.windowMs) / cli : 0, low, high);
  }
  const double master = median(&Derived::masterRate), cliRate = median(&Derived::cliFastRate);
  // Time a transaction is the inverse of the rate, so the master's rate goes on top: 28.0 over
  // 27.5 tx/s means the CLI takes 1.018 times as long.
  std::printf("  minimal master on the same port: %.1f tx/s; zelvan-cli --fast takes %.3f x its time a "
              "transaction (goal at most 1.02 x)\n",
              master, cliRate > 0 ? master / cliRate : 0);
  std::printf("  zelvan-cli start and exit: %.1f ms CPU, taken off its runs\n", median(&Derived::cliStartMs));
  std::printf("  window, port open, nothing polled: %.3f %% of a core (under both modes' figures)\n",
              median(&Derived::windowIdleShare));
}

}  // namespace zelvan::bench
