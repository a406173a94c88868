// bilex-tool in the page: a module of its own, run once per command on the page's stored folder,
// as the command runs beside the program on Linux. The page hands it its arguments and the file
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
    if (Module.bilexInput) FS.writeFile('/in/' + Module.bilexInput.name, Module.bilexInput.bytes);
    FS.chdir(Module.bilexStore.FOLDER);
    removeRunDependency('bilex-store');
  });
});
