import com.company.zuninterface.ZUNInterface;

/**
 * Run with a ZUNInterface class that lacks every method the game calls: the game's outgoing
 * calls give their defaults and leave no Java exception pending. Exits 1 when a check fails.
 */
public final class ZunMissingMethodsTest {
    public static void main(String[] args) {
        // Loading the platform class loads the game's library, which installs its platform side.
        String config = ZUNInterface.getAppConfig();
        long recorder = ZunProbe.newRecorder();
        String results = ZunProbe.runOutgoing(recorder);
        String expected = "isSigned=0|playerId=|playerName=|deleteX=false|deleteY=false|pending=no";
        // Without a picker method the game is told at once that there is no picker.
        StringBuilder tag = new StringBuilder();
        for (byte b : "my_pets_add".getBytes(java.nio.charset.StandardCharsets.UTF_8)) {
            tag.append(String.format("%02x", b));
        }
        boolean noPicker = java.util.Arrays.asList(ZunProbe.takeCalls(recorder))
                                   .contains("onDialogButtonClick " + tag + " -1  main");
        boolean ok = ZunProbe.platformInstalled() && expected.equals(results) && noPicker
                && config.startsWith("{") && ZUNInterface.getAppConfig().equals(config);
        ZunProbe.deleteRecorder(recorder);
        System.out.println(ok ? "missing methods give the defaults"
                              : "FAILED: got " + results + " (no-picker answer: " + noPicker + ")");
        System.exit(ok ? 0 : 1);
    }
}
