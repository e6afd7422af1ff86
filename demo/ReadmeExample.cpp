// ReadmeExample.cpp - the typical use shown in the README: store a catalogue, read it back.
#include <korutil/KorUtil.h>

#include <cstdio>
#include <vector>

int main() {
  // A device with two settings; every Add... stores a copy.
  ParameterDesc speed(1, (char*)"Speed", 0L, 3000L, (char*)"rpm");  // a DINT subrange
  speed.GetParameter()->SetValue((char*)"1500");
  ParameterEnum modes;
  modes.AddValue(0, (char*)"Off");
  modes.AddValue(1, (char*)"Auto");
  ParameterDesc mode(2, (char*)"Mode", &modes, (char*)"operating mode");
  mode.GetParameter()->SetValue((char*)"auto");  // entry texts match in any letter case

  DeviceDescription pump((char*)"Pump", (char*)"Plant1", (char*)"P-101");
  GUID guid;
  KorUtilStringToGUID((char*)"{1A2B3C4D-5E6F-7081-92A3-B4C5D6E7F809}", &guid);
  pump.SetGUID(guid);
  pump.AddParameter(&speed);
  pump.AddParameter(&mode);
  DeviceTable table;
  table.AddDevice(&pump);

  // Store: the image goes into a file through a serialization device.
  std::vector<unsigned char> image(table.GetSize());
  table.Save(image.data(), 0);
  {
    KorFileSerDev file((char*)"catalogue.bin", SDMODE_CREATE);
    file.PutBlock((char*)image.data(), (long)image.size());
    if (file.GetStatus() != SDERR_OK) return 1;
  }  // the file is closed here

  // Read back: a file is untrusted input, so the checked load gets its length.
  KorFileSerDev file((char*)"catalogue.bin", SDMODE_READ);
  std::vector<unsigned char> bytes(file.GetMaxDefinedSerDev());
  file.GetBlock((char*)bytes.data(), (long)bytes.size());
  DeviceTable loaded;
  if (file.GetStatus() != SDERR_OK || !loaded.LoadChecked(bytes.data(), bytes.size(), 0)) {
    std::fprintf(stderr, "catalogue.bin is not a device catalogue\n");
    return 1;
  }
  DeviceDescription* device = loaded.GetDevice((char*)"pump", 0, 0);  // any letter case
  for (unsigned long i = 0; device && i < device->GetCount(); ++i) {
    Parameter* p = device->GetParameter(i)->GetParameter();
    std::printf("%s %s = %s\n", device->GetParameter(i)->GetName(), p->GetTypeText(),
                p->GetValueText());
  }
  return device ? 0 : 1;
}
