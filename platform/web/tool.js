// bilex-tool in the page: a module of its own, run once per command on the page's stored folder,
// as the command runs beside the program on Linux. The page hands it its arguments and the files
// to import (Module.bilexInput, written to /in), and reads back what it printed and wrote.
Module.bilexPage = {
  programEnded() {}, filesNotSaved() {}, filesSaved() {}, say() {},
  storageUnavailable(reason) {
    Module.printErr('bilex-tool: the browser keeps no storage for the page (' + reason + ')');
  },
};
Module.preRun = Module.preRun || [];
Module.preRun.push(() => {
  addRunDependency('bilex-store');
  Module.bilexStore.load().then(() => {
    FS.mkdirTree('/in');
    FS.mkdirTree('/out');
    for (const file of Module.bilexInput || []) FS.writeFile('/in/' + file.name, file.bytes);
    FS.chdir(Module.bilexStore.FOLDER);
    removeRunDependency('bilex-store');
  });
});
