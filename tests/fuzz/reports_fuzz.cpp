// Fuzzes the report printers, as the batch mode drives them: any class file, with the
// reports, the weighting and the graph that two control bytes at its front pick, is
// printed to the printer without a crash, a key asked for or a read outside a buffer.
// The run ends with one of the batch mode's codes; one that printed everything sent
// the printer its bytes, ending with the printer's reset; and the same input printed
// again gives the same bytes, so that no run leaves state behind for the next.
#include <cstdint>
#include <string>
#include <vector>

#include "batch_run.h"
#include "console/printer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  uint8_t reports = data[0], weighting = data[1];
  std::string classBytes(reinterpret_cast<const char*>(data + 2), size - 2);

  bool weighted = false, averages = false;
  std::vector<std::string> options = fuzz::WeightingOptions(weighting, weighted, averages);
  std::string table = !weighted ? "unweighted" : averages ? "weighted-averages"
                      : weighting & 0x10 ? "raw-processed" : "processed";
  const std::string graph = reports & 0x80 ? "graph:total" : "graph:" + std::to_string(1 + (reports >> 5 & 3));
  const std::string kinds[] = {table, "cover", "histograms", graph, "sat"};
  for (int k = 0; k < 5; ++k)
    if (reports & (1 << k)) options.insert(options.end(), {"--print", kinds[k]});
  if (reports & 0x60) options.push_back("--names");
  if (!(reports & 0x1f)) options.insert(options.end(), {"--print", "unweighted"});

  fuzz::BatchRun first = fuzz::RunBatchOn(classBytes, options);
  fuzz::Check(first.code >= grading::kBatchPrinted && first.code <= grading::kBatchNotPrinted);
  if (first.code == grading::kBatchPrinted) {
    const std::string& reset = console::Output.PrinterReset;
    fuzz::Check(first.printed.size() > reset.size());
    fuzz::Check(first.printed.compare(first.printed.size() - reset.size(), reset.size(), reset) == 0);
  }
  fuzz::BatchRun again = fuzz::RunBatchOn(classBytes, options);
  fuzz::Check(again.code == first.code && again.printed == first.printed);
  return 0;
}
