import com.company.zuninterface.DesktopHost;
import com.company.zuninterface.ZUNInterface;

/**
 * Loading the game's library by its path alone (System.load, as an application may) before the
 * platform class is touched. Run: java -cp ... ZunLoadTest LIBRARY usable|no-class|absent.
 * "usable": ZUNInterface then works and its host is none until the application installs one.
 * "no-class": with no ZUNInterface on the class path the load fails loudly instead of leaving
 * every call of the game to vanish. "absent": without any library the class's first native call
 * fails loudly.
 * Exits 1 when a check fails.
 */
public final class ZunLoadTest {
    public static void main(String[] args) {
        boolean ok;
        if (args[1].equals("usable")) {
            System.load(args[0]);
            ok = usable();
        } else if (args[1].equals("absent")) {
            try {
                ZUNInterface.getAppConfig();
                System.out.println("FAILED: a native call worked without the library");
                ok = false;
            } catch (UnsatisfiedLinkError refused) {
                System.out.println("refused: " + refused.getMessage());
                ok = true;
            }
        } else {
            try {
                System.load(args[0]);
                System.out.println("FAILED: the library loaded without its class");
                ok = false;
            } catch (UnsatisfiedLinkError refused) {
                System.out.println("refused: " + refused.getMessage());
                ok = true;
            }
        }
        System.out.println(ok ? "load checks passed" : "FAILED");
        System.exit(ok ? 0 : 1);
    }

    static boolean usable() {
        String config = ZUNInterface.getAppConfig();
        boolean ok = config.startsWith("{\"apiUrl\":");
        if (!ok) {
            System.out.println("FAILED: getAppConfig gave " + config);
        }
        // The application chooses the host; none is made for it (a phone lacks java.net.http).
        if (ZUNInterface.getHost() instanceof DesktopHost) {
            System.out.println("FAILED: ZUNInterface made a DesktopHost by itself");
            ok = false;
        }
        return ok;
    }
}
