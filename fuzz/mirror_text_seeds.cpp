// Writes mirror texts as seeds of the mirror-text fuzz target: the champions
// of the demo's mirrors, the built-in text, and texts cut short or spoilt:
// mirror_text_seeds DIRECTORY
#include <cstdio>
#include <string>

#include "champions/roster.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const char* texts[] = {
      "TORVA\nTHE IRON WARDEN\n\nF\nAAFAACPAAAAF\nCNDMCNBODHCICK\nDDDDBBBBAAAAAAAACIDAAAAAAAA",
      "ELWYNE\nSEER OF THE\n DEEP\nM\nAACMABIAAACA\nCIBOCDDMCDCNCI\nAAAABAAACBBBDDDDCIDAAAAAAAA",
      kBuiltInMirrorText,
      "BRANN\nTHE WANDERER\n\nM\nAAELACCAAAAJ\nDMCNDMBOCNCDCD\nBBBBDDDDAAAAAAAACIDAB",
      "MAELIS\nKEEPER OF\n SPRINGS\nF\nPPPPABNAAABO\nCNCICDDHDCCNCI\nBAAAAAAADDDCBBAA",
      "TOOLONGNAME\n\n\nM\n",
  };
  int n = 0;
  for (const char* t : texts) {
    const std::string path = std::string(argv[1]) + "/mirror" + std::to_string(n++) + ".txt";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 1;
    const std::string s(t);
    const bool good = std::fwrite(s.data(), 1, s.size(), f) == s.size();
    if (std::fclose(f) != 0 || !good) return 1;
  }
  return 0;
}
